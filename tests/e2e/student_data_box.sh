#!/usr/bin/env bash
# The student data box on a copy of the sample class: F2 opens it on the grid
# cursor's student with every score beside its column, PgDn steps to the next
# student, a grade typed there is in the grid after Done, Alt+D shows that
# student's distributions, and Alt+Q in the box saves and quits.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/
# The record of a student in the saved file.
record() { grep -a -- "$1" "$work/sample.tql" | head -1; }

start_tql sample.tql
wait_for "Abernathy, Rose"

t send-keys F2
wait_for "Name:Abernathy, Rose"
# Number, title and date; the score; points and weight (a weighted average).
wait_for "  1)      Quiz 1  09/08/26      9 /10 x  1"
wait_for "  3)     Essay 1  09/22/26     B- x   2"

# PgDn: the next student. Tab, Tab: the grade; Space opens it, Enter stores.
t send-keys PgDn
wait_for "Name:Bautista, Marco"
t send-keys Tab Tab Space B Enter
wait_for "Grade:B "

# Alt+D: the distributions, naming the student; Esc closes them.
t send-keys M-d
wait_for "[ Normalized Distributions ]"
wait_for "Normalized Average       Bautista, Marco"
t send-keys Escape
sleep 0.3
t capture-pane -p | grep -qF "[ Normalized Distributions ]" && fail "the distributions are still shown"

# Esc goes to Done, Enter presses it: the grid shows the grade, its cursor on
# the student.
t send-keys Escape
sleep 0.3
t send-keys Enter
sleep 0.3
t capture-pane -p | grep -q "Name:Bautista" && fail "the box is still open"
await "B +► Bautista, Marco" "the grid does not show the new grade with its cursor on Bautista"

# F2 again, on Bautista; Alt+Q in the box is Save & Quit.
t send-keys F2
wait_for "Name:Bautista, Marco"
t send-keys M-q
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
# The grade is bytes 9-10 of the record.
[ "$(record "Bautista, Marco" | cut -b 9-10 | tr -d '\0')" = "B" ] ||
  fail "Bautista's grade in the file: '$(record "Bautista, Marco" | cut -b 9-10 | cat -v)'"
echo "student_data_box: a grade typed in the box is in the grid and in the saved file"
