#!/usr/bin/env bash
# A note written for a student of the sample class with Alt+N is in the note
# file, dated, and the student's row points to it; after Save & Quit the
# gradebook opens again and Alt+V shows the note.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/

start_tql sample.tql
wait_for "Abernathy, Rose"

# The grid starts on the first student, who has no note yet.
t send-keys M-n
wait_for "Name: Abernathy, Rose"
t send-keys -l "Asks good questions in lab."
wait_for "Asks good questions in lab."
# Esc leaves the text area for Accept; Enter accepts.
t send-keys Escape
sleep 0.3
t send-keys Enter
wait_for "File saved."
t capture-pane -p | grep -q "Name: Abernathy" && fail "the note dialog is still open"

# The note is in the file under the first number no other note carries, with
# the date line before the text.
grep -aq "<Abern> " "$work/sample.tqn" || fail "no note for Abernathy in the note file"
grep -a -A2 "<Abern> " "$work/sample.tqn" | grep -aqE "^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9]: Asks good questions in lab\." ||
  fail "the note's text: $(grep -a -A2 "<Abern> " "$work/sample.tqn" | cat -v)"
number=$(grep -a "<Abern> " "$work/sample.tqn" | cut -d' ' -f1)
[ "$(grep -ac "^$number <" "$work/sample.tqn")" = 1 ] || fail "note number $number is given twice"

t send-keys M-q
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
stop_server

# Opened again: the grid flags the note, and Alt+V shows it.
start_tql sample.tql
wait_for "Abernathy, Rose"
t capture-pane -p | grep -q "\*Abernathy, Rose" || fail "the grid does not flag Abernathy's note"
t send-keys M-v
wait_for "[ Abernathy, Rose ]"
wait_for "Asks good questions in lab."
t send-keys Escape
sleep 0.3
t capture-pane -p | grep -qF "[ Abernathy, Rose ]" && fail "the note is still shown after Esc"
t send-keys M-q
wait_for "tql-exit=0"
echo "student_note: the note written for Abernathy is shown after the gradebook is opened again"
