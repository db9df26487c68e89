#!/usr/bin/env bash
# Scores typed into a copy of the sample class, saved with Alt+S, are in the
# file; a computed average is saved too, and Save & Quit ends with status 0.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/
# The record of a student in the saved file.
record() { grep -a -- "$1" "$work/sample.tql" | head -1; }

start_tql sample.tql
wait_for "Abernathy, Rose"

# Score column 11 is empty in the sample: scroll it into the first score cell
# ("Go to score.."), then from the grade cell three Tabs reach it.
go_to_score_11
t send-keys Tab Tab Tab
# Space opens the cell, Enter stores what was typed; Down to the next student.
t send-keys Space 8 8 Enter
sleep 0.2
t send-keys Down Space 7 2 . 5 Enter
wait_for "72.5"
t capture-pane -p | grep -q "Abernathy, Rose .* 88" || fail "the first score is not in the grid"

t send-keys M-s
wait_for "File saved."
# Score k (0-based) of a record is bytes 72 + 7k on: score 11 is bytes 143-148 counted from 1.
[ "$(record "Abernathy, Rose" | cut -b 143-148)" = "    88" ] ||
  fail "Abernathy's score 11 in the file: '$(record "Abernathy, Rose" | cut -b 143-148)'"
[ "$(record "Bautista, Marco" | cut -b 143-148)" = "  72.5" ] ||
  fail "Bautista's score 11 in the file: '$(record "Bautista, Marco" | cut -b 143-148)'"

# Alt+C computes the averages; Alt+Q saves them and quits.
t send-keys M-c
sleep 0.3
t send-keys M-q
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
[ -n "$(record "Abernathy, Rose" | cut -b 2-7 | tr -d ' \0')" ] || fail "no average was saved"
echo "type_and_save: typed scores and the averages are in the file"
