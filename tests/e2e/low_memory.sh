#!/usr/bin/env bash
# Memory that runs out from the first allocation on: tqlimport under
# address-space limits (ulimit -v), from limits at which the loader cannot even
# map it up to one at which it runs through, on its screens (which it leaves
# at once here, for want of a terminal) and with --csv. At every limit it is
# not started (the loader's status, 127), runs as with memory to spare, or
# ends in its own out-of-memory message with status 5 having written nothing:
# never in an abort or another signal. (tql needs less after start-up than its
# libraries take while they are loaded: no limit reaches its first
# allocations; the guard it shares is tested on its own.)
# $1: the programs' directory.
set -uo pipefail
bin=$(cd "${1:?usage: $0 PROGRAMS_DIR}" && pwd)
fail() { echo "low_memory: $*" >&2; exit 1; }
# AddressSanitizer maps terabytes of shadow memory: no limit lets it start.
if ldd "$bin/tqlimport" | grep -q libasan; then echo "a sanitizer build: skipped"; exit 77; fi
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# once KB STATUS OUTPUT_PATTERN OOM_MESSAGE COMMAND...: runs COMMAND at a limit
# of KB in a directory holding what seed/ holds; sets outcome to "loader" (not
# started), "through" (ended with STATUS and an output matching the pattern)
# or "message" (the out-of-memory message, nothing written), or fails.
once() {
  local kb=$1 status=$2 pattern=$3 oom=$4; shift 4
  local out rc
  rm -rf run && cp -r seed run && chmod -R u+w run
  out=$(cd run && ulimit -v "$kb" && exec "$@" </dev/null 2>&1)
  rc=$?
  if [ "$rc" -eq 127 ]; then
    outcome=loader  # the dynamic loader's status: it could not set the program up
  elif [ "$rc" -eq "$status" ] && [[ $out =~ $pattern ]]; then
    outcome=through
  elif [ "$rc" -eq 5 ] && [ "$out" = "$oom" ]; then
    outcome=message
    diff -r seed run >/dev/null || fail "$* at $kb KB: out of memory, and run/ holds $(ls -A run)"
  else
    fail "$* at $kb KB: status $rc: $out"
  fi
}

# scan STATUS OUTPUT_PATTERN OOM_MESSAGE COMMAND...: by 512 KB from 2 MB (below
# that the loader itself crashes) to the first limit at which the program
# starts, then by 8 KB from the limit before it until it runs through.
scan() {
  local kb=2048 messages=0
  while once "$kb" "$@" && [ "$outcome" = loader ]; do
    kb=$((kb + 512))
    [ "$kb" -le 262144 ] || fail "$4 never started under 256 MB"
  done
  kb=$((kb - 512))
  while once "$kb" "$@" && [ "$outcome" != through ]; do
    [ "$outcome" = message ] && messages=$((messages + 1))
    kb=$((kb + 8))
  done
  [ "$messages" -gt 0 ] || fail "$4 ran out of memory at no limit before it ran through at $kb KB"
  echo "${*:4}: out of memory at $messages limits below $kb KB, and never an abort"
}

mkdir seed
printf 'Name,ID\r\nAda Lovelace,1815\r\nAlan Turing,1912\r\n' >seed/list.csv

scan 1 "cannot use the terminal" "tqlimport: out of memory: nothing was written" \
  "$bin/tqlimport"
scan 0 "^2 students written to class.tql$" "tqlimport: out of memory: nothing was written" \
  "$bin/tqlimport" --csv list.csv --name Name --id ID class.tql
