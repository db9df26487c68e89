#!/usr/bin/env bash
# A class list of 30 students in a text file, saved as UTF-8, made into a new
# gradebook on tqlimport's screens the way a teacher does it (the two names,
# the marker line typed above the first student, Esc, Do it); tql then opens
# the gradebook with the 30 students in it.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql tqlimport

surnames=(Abbott Baker Clark Davis Evans Fisher Garcia Harris Irwin Jones
          Keller Lopez Moore Nguyen Owens Patel Quinn Reyes Smith Turner
          Underwood Vance Walker Xiong Young Zimmer Adams Brooks Carter Dixon)
{
  # Columns: the name 0-19, the ID 21-24, the section 26. The first student's
  # name has two letters of two bytes each: two more bytes of padding.
  printf '%-22s %04d %d\r\n' "Müller, Jürgen" 1001 1
  for i in $(seq 1 29); do
    printf '%-20s %04d %d\r\n' "${surnames[$i]}, Pat" $((1001 + i)) $((i % 3 + 1))
  done
} >"$work/list.txt"

new_pane "cd '$work' && '$bin/tqlimport'; echo tqlimport-exit=\$?; exec sleep 600"
wait_for "Import from text file:"
t send-keys -l "list.txt"
t send-keys Tab
t send-keys -l "class"
t send-keys Enter
wait_for "Press F1 for Help"
await "M.ller, J.rgen +1001 1" "the class list never showed in the editor"

# A new first line, and the marker line on it.
t send-keys Enter Up
t send-keys -l "nnnnnnnnnnnnnnnnnnnn iiii s"
wait_for "nnnnnnnnnnnnnnnnnnnn iiii s"
t send-keys Escape
wait_for "Ready to import data to a TALLYQUILL file?"
t send-keys Enter
wait_for "Thank you for using TALLYQUILL."
t send-keys Enter
wait_for "tqlimport-exit=0"
[ -f "$work/class.tql" ] || fail "no gradebook was written"
[ "$(od -An -tx1 "$work/class.tqn" | tr -d ' ')" = "1f0f" ] || fail "no empty note file beside it"
records=$(awk '/^#Student records/ { on = 1; next } on && /^\aEND/ { exit } on { n++ } END { print n + 0 }' \
  "$work/class.tql")
[ "$records" = 30 ] || fail "the gradebook holds $records student records, not 30"

# tql in a window of its own, which becomes the one the pane is read from.
t new-window "$(tql_line class.tql)"
await "1\) .*M.ller, J.rgen" "tql never showed the first student"
t send-keys C-End
await "30\) .*Dixon, Pat" "the 30th student is not the last one tql shows"
t capture-pane -p | grep -qE "31\)" && fail "tql shows more than 30 students"
t send-keys M-q
await "tql-exit=0" "tql did not end"
echo "import_class_list: 30 students imported on the screens, and tql opens them"
