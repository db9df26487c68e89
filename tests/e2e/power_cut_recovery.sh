#!/usr/bin/env bash
# Three scores typed, then tql killed outright (as by a power cut): a new tql
# on the gradebook offers them back, YES puts them in the grid, and Alt+S
# saves them into the file. The journal goes with the save.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/
record() { grep -a -- "$1" "$work/sample.tql" | head -1; }
score11() { record "$1" | cut -b 143-148; }

start_tql sample.tql
wait_for "Abernathy, Rose"
t send-keys M-l
wait_for "Go to score.."
t send-keys g
wait_for "Go to score:"
t send-keys BSpace 1 1 Enter
wait_for "     11     12     13     14     15     16"
t send-keys Tab Tab Tab
t send-keys Space 8 8 Enter
sleep 0.2
t send-keys Down Space 7 2 . 5 Enter
sleep 0.2
t send-keys Down Space 9 1 Enter
wait_for "    91"
[ -f "$work/.sample.tql.journal" ] || fail "no journal beside the gradebook"
# More than a second: every change is on the disk.
sleep 1.5
shell=$(t display-message -p '#{pane_pid}')
pkill -KILL -P "$shell" -x tql || fail "no tql to kill"
# The screen is left as the killed program drew it: wait for the process.
for _ in $(seq 50); do pgrep -P "$shell" -x tql >/dev/null || break; sleep 0.1; done
pgrep -P "$shell" -x tql >/dev/null && fail "tql is still running after SIGKILL"
[ "$(score11 "Abernathy, Rose")" != "    88" ] || fail "the score was in the file before any save"
stop_server

start_tql sample.tql
wait_for "Recover unsaved changes?"
t send-keys Enter
wait_for "3 changes recovered."
t send-keys M-l
wait_for "Go to score.."
t send-keys g
wait_for "Go to score:"
t send-keys BSpace 1 1 Enter
wait_for "     11     12     13     14     15     16"
t capture-pane -p | grep -q "Abernathy, Rose .* 88" || fail "the first score is not back in the grid"
t send-keys M-s
wait_for "File saved."
[ "$(score11 "Abernathy, Rose")" = "    88" ] || fail "Abernathy's score 11 in the file: '$(score11 "Abernathy, Rose")'"
[ "$(score11 "Bautista, Marco")" = "  72.5" ] || fail "Bautista's score 11 in the file: '$(score11 "Bautista, Marco")'"
[ ! -e "$work/.sample.tql.journal" ] || fail "the journal is still there after the save"
t send-keys M-q
wait_for "tql-exit=0"
echo "power_cut_recovery: the typed scores came back after a kill and were saved"
