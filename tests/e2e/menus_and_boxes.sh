#!/usr/bin/env bash
# tql on a scratch copy of the sample class: the grid, the menu bar with a
# pull-down, the key reference, the Distributions screen, and Exit leaving with status 0
# and the file untouched.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/
before=$(md5sum <"$work/sample.tql")

# Waits until the pane no longer shows the text (a fixed string).
gone() {
  for _ in $(seq 100); do
    t capture-pane -p | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still shows: $1"
}
row() { t capture-pane -p | sed -n "$(($1 + 1))p"; }

# --help and --version answer on stdout without a terminal.
"$tql" --help </dev/null | grep -q "^Usage: tql" || fail "tql --help printed no usage"
"$tql" --version </dev/null | grep -q "version 4.0" || fail "tql --version printed no version"

start_tql sample.tql

wait_for "Abernathy, Rose"
[[ "$(row 0)" == "  File    Layout   Roster   Stats    Print     Edit       <<     <    >     >>"* ]] ||
  fail "the menu bar is not on row 0"
[[ "$(row 24)" == *"sample.tql"* ]] || fail "the status line does not name the file"

# Alt+O opens the Roster pull-down below its title.
t send-keys M-o
wait_for "Alphabetize       (alt-a)"
line=$(row 2)
[[ "${line:18:17}" == " Add New students" ]] || fail "the Roster pull-down is not below its title"
# Esc leaves the bar with no command.
t send-keys Escape
gone "Alphabetize"

# F1: the key reference until a key is pressed.
t send-keys F1
wait_for "[ Key Reference ]"
wait_for "Press any key to continue..."
wait_for "compute aver:     ALT-C"
t send-keys x
gone "[ Key Reference ]"

# Stats, Distributions: the screen until Esc.
t send-keys M-t
wait_for "Distributions"
t send-keys d
wait_for "[ Normalized Distributions ]"
t send-keys Escape
gone "[ Normalized Distributions ]"

# File, Exit: nothing changed, so no question.
t send-keys M-f
wait_for "Save & Quit    (alt-q)"
t send-keys x
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
t capture-pane -p | grep -qF "Save file first?" && fail "Exit asked although nothing changed"
[ "$(md5sum <"$work/sample.tql")" = "$before" ] || fail "the gradebook was changed"
echo "menus_and_boxes: bar, pull-down, key reference, box and Exit as expected"
