#!/usr/bin/env bash
# The screen is drawn only on the terminal the keys come from: with standard
# output sent to a file, tql and tqlimport say so and end with status 1,
# writing nothing into the file. What is not the screen still writes to a
# pipe: --help, --version and --export.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql tqlimport
write_two_student_class 0

for program in tql tqlimport; do
  new_pane "cd '$work' && '$bin/$program' \$( [ $program = tql ] && echo class.tql ) >out.txt; echo $program-exit=\$?; exec sleep 600"
  wait_for "$program: standard output is not a terminal"
  wait_for "$program-exit=1"
  [ ! -s "$work/out.txt" ] || fail "$program drew into the file: $(head -c 80 "$work/out.txt" | cat -v)"
  stop_server
done

for args in "--help" "--version" "--export csv $work/class.tql"; do
  # shellcheck disable=SC2086 # the arguments are words
  text=$("$tql" $args </dev/null | cat) || fail "tql $args through a pipe ended with a failure"
  [ -n "$text" ] || fail "tql $args wrote nothing to the pipe"
done
"$tql" --export csv "$work/class.tql" | grep -q "Lovelace" || fail "the export did not reach the pipe"
echo "output_not_a_terminal: the screen refused into a file; --help, --version and --export through a pipe"
