#!/usr/bin/env bash
# A quiz marked in Canvas goes into the sample class: its gradebook export
# (the sample's own students, a new quiz, Canvas's test student, the Points
# Possible row) is read by tqlimport --scores, which writes the quiz as
# column 11 and keeps the old file as sample.bkh; tql then opens the class
# and takes column 11 for filled (Enter scores suggests 12), and the class
# exported for Moodle has the quiz as a percent.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql tqlimport
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work/"
cd "$work"

# Canvas's export of the course: the students as tql's canvas layout has
# them (Student, ID, SIS User ID, SIS Login ID, Section), a quiz of 10 points.
"$bin/tql" --export canvas sample.tql -o roster.csv
python3 - roster.csv canvas.csv <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))[2:]
with open(sys.argv[2], "w", newline="", encoding="utf-8") as f:
    out = csv.writer(f)
    out.writerow(["Student", "ID", "SIS User ID", "SIS Login ID", "Section", "Quiz 5 (4711)", "Current Score"])
    out.writerow(["    Points Possible", "", "", "", "", "10", "(read only)"])
    for i, r in enumerate(rows):
        out.writerow([r[0], str(500 + i), r[2], "", "PSY101 Section 01", str(i % 10), "90"])
    out.writerow(["Student, Test", "999", "", "", "", "7", ""])
PY
cp sample.tql before.tql

said=$("$bin/tqlimport" --scores canvas.csv sample.tql 2>err.txt) || fail "tqlimport --scores ended with $?: $(cat err.txt)"
[ "$said" = "1 score column (11) written to sample.tql for 30 students" ] || fail "tqlimport said: $said"
grep -qF "is Canvas's test student: left out" err.txt || fail "the test student was not named: $(cat err.txt)"
cmp -s sample.bkh before.tql || fail "the old file is not kept as sample.bkh"

"$bin/tql" --export moodle sample.tql -o moodle.csv
head -1 moodle.csv | grep -qF "Quiz 5 (%)" || fail "the Moodle export has no Quiz 5: $(head -1 moodle.csv)"
grep -qF "Rose,Abernathy,26-1101,90.00,95.00,68.75,95.00,96.00,80.00,100.00,90.00,90.00,82.00,0.00" moodle.csv ||
  fail "Abernathy's scores: $(grep Abernathy moodle.csv)"

start_tql sample.tql
wait_for "Abernathy, Rose"
t send-keys M-t
wait_for "Enter scores"
t send-keys e
wait_for "Numerical"
t send-keys n
wait_for "[ Enter Scores ]"
await " Column: +12 " "tql does not take column 11 for filled"
# Cancel, nine fields down.
for _ in $(seq 9); do t send-keys Tab; done
t send-keys Enter
wait_gone "[ Enter Scores ]"
t send-keys M-q
wait_for "tql-exit=0"
echo "scores_from_canvas: the quiz is column 11, and tql takes it so"
