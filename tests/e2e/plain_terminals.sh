#!/usr/bin/env bash
# Terminals that are not the usual UTF-8 ones: in the C locale the frames are
# drawn with the terminal's line-drawing set and every byte sent is ASCII; a
# terminal that cannot place the cursor (TERM=dumb) is told that tql needs a
# full-screen terminal, and tql ends with a status that says it did not run.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql

write_two_student_class 30

start_tql LC_ALL=C class.tql
await "Ada Lovelace" "the gradebook never showed in the C locale"
# tmux keeps the line-drawing cells as such: shifted in (^N) around the corners.
screen=$(t capture-pane -p -e | cat -v)
grep -qF '^Nl^O       Ave' <<<"$screen" || fail "the grid's corner is not drawn with the line-drawing set"
grep -qF 'M-' <<<"$screen" && fail "bytes above 127 were sent in the C locale"
grep -qF '> Ada Lovelace' <<<"$screen" || fail "the row arrow is not shown as '>'"
t send-keys M-q
await "tql-exit=0" "Save & Quit did not end tql"
stop_server

start_tql TERM=dumb class.tql
await "tql needs a full-screen terminal; TERM=dumb cannot place the cursor\\." "no word about the terminal"
await "tql-exit=1" "tql did not end with status 1"
echo "plain_terminals: lines in the C locale, and TERM=dumb refused"
