#!/usr/bin/env bash
# The terminal closing with nothing to rescue makes no rescue files: on the
# opening screen, after "Can't locate file.", and with a class loaded and not
# changed. tql still ends (SIGHUP) and writes nothing in TMP or beside it.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
mkdir "$work/tmp"
write_two_student_class 0

# Starts tql with these arguments, waits for the text, closes the terminal
# and waits until tql has ended.
hang_up_at() {
  local shown=$1; shift
  start_tql TMP="$work/tmp" "$@"
  wait_for "$shown"
  local shell pid _
  shell=$(t display-message -p '#{pane_pid}')
  pid=$(pgrep -P "$shell" | head -1) || fail "no tql under the pane's shell"
  t kill-session
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { echo "FAIL: tql ($*) still runs after the hang-up"; exit 1; }
  stop_server
}

hang_up_at "TALLYQUILL version 4.0"
hang_up_at "Can't locate file." missing.tql
hang_up_at "Ada Lovelace" class.tql

left=$(cd "$work" && ls -A tmp; ls -A | grep -iE '^save|\$\$\$' || true)
[ -z "$left" ] || { echo "FAIL: rescue files made with nothing to rescue:"; echo "$left"; exit 1; }
echo "no_needless_rescue: no rescue files on the opening screen, after a failed load, or for an unchanged class"
