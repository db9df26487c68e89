#!/usr/bin/env bash
# The terminal closing loses nothing: a score typed into tql is in the rescue
# file after the tmux session it runs in is killed (SIGHUP), unsaved.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
mkdir "$work/tmp"

# A field of a student record: the text, then NULs to the field's size.
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
# A student record without scores: 72 bytes, CR LF.
student() {
  printf '\0'; field "" 7; field "" 3; field "$1" 26; field "$2" 26; field "0" 5; field "$3" 3
  printf 'O\r\n'
}
{
  printf '#TQL data file\r\n300 1800000000 0 0\r\n'
  printf '#Parameter Settings\r\n1 100.000 1 0 30\r\n'
  printf '#Letter grade information\r\n1\r\n'
  for p in 4.3 4.0 3.7 3.3 3.0 2.7 2.3 2.0 1.7 1.3 1.0 0.7 0.0; do printf '%f\r\n' "$p"; done
  printf '#Score information\r\n\aEND\r\n#Student records\r\n'
  student "Ada Lovelace" 1001 1
  student "Charles Babbage" 1002 2
  printf '\aEND\r\n'
} >"$work/class.tql"
printf '\x1f\x0f' >"$work/class.tqn"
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
[ "$(md5sum <"$work/class.tql")" = "$before" ] || { echo "FAIL: the gradebook itself was changed"; exit 1; }

echo "sighup_rescue: the typed score is in $(basename "$rescue") after the terminal closed"
