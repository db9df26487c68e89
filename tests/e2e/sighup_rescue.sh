#!/usr/bin/env bash
# The terminal closing loses nothing: a score typed into tql is in the rescue
# file after the tmux session it runs in is killed (SIGHUP), unsaved; and so is
# a score still being typed in the cell's edit box, as if Enter had been pressed.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
mkdir "$work/tmp"

write_two_student_class 0
before=$(md5sum <"$work/class.tql")

# Under a shell that says how tql ended; the shell is in tql's process group,
# so the hang-up reaches tql as it would from a closed terminal window.
start_tql TMP="$work/tmp" class.tql

shown=
for _ in $(seq 100); do
  if t capture-pane -p | grep -qF "Ada Lovelace"; then shown=1; break; fi
  t capture-pane -p | grep -qF "tql-exit=" && break
  sleep 0.1
done
[ -n "$shown" ] || fail "the gradebook never showed"

# The grid starts on the grade cell; three Tabs (name, section, score) reach
# the first score cell, and Space opens it for typing.
t send-keys Tab Tab Tab
sleep 0.2
t send-keys Space 8 7 Enter
for _ in $(seq 50); do
  t capture-pane -p | grep -q "Ada Lovelace.* 87" && break
  sleep 0.1
done
t capture-pane -p | grep -q "Ada Lovelace.* 87" || fail "the score never showed"

# Charles's score is typed and left open in the edit box.
t send-keys Down
sleep 0.2
t send-keys Space 9 2
wait_for "92"

# The terminal goes away: tql gets SIGHUP and nobody is left to answer.
t kill-session
# (The name is taken empty first, so wait for the whole file.)
rescue=
for _ in $(seq 100); do
  rescue=$(grep -la "Charles Babbage" "$work/tmp"/save*.tql 2>/dev/null | head -1) && [ -n "$rescue" ] && break
  sleep 0.1
done
[ -n "$rescue" ] || { ls -la "$work" "$work/tmp"; echo "FAIL: no rescue file in TMP"; exit 1; }
# The score is the first score cell (byte 72) of Ada's record, right-aligned.
record=$(grep -a "Ada Lovelace" "$rescue" | head -c 78 | tail -c 6)
[ "$record" = "    87" ] || { echo "FAIL: the rescue file holds '$record' for the score"; exit 1; }
record=$(grep -a "Charles Babbage" "$rescue" | head -c 78 | tail -c 6)
[ "$record" = "    92" ] || { echo "FAIL: the rescue file holds '$record' for the score left in the edit box"; exit 1; }
[ "$(md5sum <"$work/class.tql")" = "$before" ] || { echo "FAIL: the gradebook itself was changed"; exit 1; }

# The next start-up names the rescue file once, and its journal offers the
# changes of the gradebook itself again.
stop_server
start_tql TMP="$work/tmp" class.tql
wait_for "Rescued gradebook:"
wait_for "$(basename "$rescue")"
t send-keys Enter
wait_for "Recover unsaved changes?"
t send-keys Right Enter
wait_for "Unsaved changes kept as"
t send-keys Enter
wait_for "Ada Lovelace"
t send-keys M-q
wait_for "tql-exit=0"
stop_server
start_tql TMP="$work/tmp" class.tql
wait_for "Ada Lovelace"
pane_text | grep -q "Rescued gradebook:" && fail "the rescue file was named a second time"

echo "sighup_rescue: the typed scores are in $(basename "$rescue") after the terminal closed"
