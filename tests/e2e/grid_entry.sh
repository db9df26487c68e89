#!/usr/bin/env bash
# Typing scores in the grade grid the way a teacher does: a digit on a cell only
# gives the hint, Space opens the cell, the adder (Alt+=) sums a list into the
# next student's cell, '>' scrolls the score columns, and Save & Quit writes
# both scores into the gradebook.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql

write_two_student_class 30

start_tql class.tql
await "Ada Lovelace" "the gradebook never showed"
await "Sn +1 +2 +3 +4 +5 +6" "the header never showed the score columns 1 to 6"

# From the grade cell three Tabs reach the first score cell. A digit there
# only gives the hint.
t send-keys Tab Tab Tab 8
await "Press SPACE to edit data\\." "no hint for a digit typed on a cell"
t send-keys Space 8 5 Enter
await "Ada Lovelace +1 +85" "the score never showed"

# The next student's cell by the adder: 10 + 20, Enter to the total, Enter to close.
t send-keys Down M-=
await "\\[ Adder \\]" "the adder never opened"
t send-keys 1 0 + 2 0 Enter Enter
await "Charles Babbage +2 +30" "the adder's total never showed"

# One column to the right: the header starts at 2, and the cursor keeps its column.
t send-keys '>'
await "Sn +2 +3 +4 +5 +6 +7" "the columns never scrolled"
t capture-pane -p | grep -qE "Ada Lovelace +1 +85" && fail "the scrolled grid still shows column 1"

t send-keys M-q
await "tql-exit=0" "Save & Quit did not end tql"

# The score cells are the first of each record (bytes 72 to 77), right-aligned.
cell() { grep -a "$1" "$work/class.tql" | head -c 78 | tail -c 6; }
[ "$(cell "Ada Lovelace")" = "    85" ] || { echo "FAIL: Ada's score is '$(cell "Ada Lovelace")'"; exit 1; }
[ "$(cell "Charles Babbage")" = "    30" ] || { echo "FAIL: Charles's score is '$(cell "Charles Babbage")'"; exit 1; }
echo "grid_entry: both scores typed in the grid are in the gradebook"
