#!/usr/bin/env bash
# A whole column of scores for the sample class through Stats, Enter scores,
# Numerical; then "Average of..." over two chosen columns (Quiz 1 and the new
# one), whose averages and the remembered choice (TQL.ADF beside the working
# directory) are in the saved files.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
# tql works in a directory of its own below $work: TQL.ADF goes into $work.
mkdir "$work/class"
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work/class/"
tql_dir=$work/class start_tql sample.tql
wait_for "Abernathy, Rose"

# Stats, Enter scores, Numerical: the dialog suggests column 11, the first free one.
t send-keys M-t
wait_for "Enter scores"
t send-keys e
wait_for "Numerical"
t send-keys n
wait_for "[ Enter Scores ]"
await " Column: +11 " "the dialog does not suggest column 11"
t send-keys H W Escape
sleep 0.3
t send-keys Enter
# The list, sorted first by name: 41, 42, ... 70 down the class.
wait_for "Abernathy, Rose"
wait_for "Done"
for i in $(seq 41 70); do t send-keys "${i:0:1}" "${i:1:1}" Enter; done
wait_for "70 Zamora, Elena"
t send-keys Enter
wait_gone "[ Enter Scores ]"

# Average of...: every column with entries is marked; lines 2 to 10 are
# unmarked, leaving Quiz 1 and column 11.
t send-keys M-t
wait_for "Average of..."
t send-keys a
wait_for "[ Select Score Columns ]"
for _ in $(seq 9); do t send-keys Down Space; done
sleep 0.3
t send-keys Escape
sleep 0.3
t send-keys Enter
sleep 0.3
t send-keys M-s
wait_for "File saved."

# Every record: the average is the weighted mean of Quiz 1 (10 points) and
# column 11 (100 points), both of weight 1, as the sample averages by weight.
# Score k (0-based) is bytes 73 + 7k to 78 + 7k counted from 1; the average
# bytes 2 to 7.
records=$(grep -a "O  " "$work/class/sample.tql" | tr '\0' '|')
[ "$(wc -l <<<"$records")" -eq 30 ] || fail "the saved file has not 30 students"
first=$(head -1 <<<"$records")
[[ "$first" == *"Abernathy, Rose"* ]] || fail "the class was not sorted by name first"
[ "${first:142:6}" = "    41" ] || fail "Abernathy's column 11: '${first:142:6}'"
[ "${first:1:6}" = " 65.50" ] || fail "Abernathy's average: '${first:1:6}'"
while IFS= read -r r; do
  quiz=${r:72:6} new=${r:142:6} average=${r:1:6}
  expected=$(awk -v q="$quiz" -v s="$new" 'BEGIN { printf "%6.2f", (q / 10 + s / 100) / 2 * 100 }')
  [ "$average" = "$expected" ] || fail "average '$average' for '$quiz' and '$new', not '$expected': $r"
done <<<"$records"

# The choice, beside the working directory: Quiz 1 and column 11 of 30.
[ "$(cat "$work/TQL.ADF")" = "31 30 1 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " ] ||
  fail "TQL.ADF: '$(cat "$work/TQL.ADF" 2>/dev/null)'"
[ ! -e "$work/class/TQL.ADF" ] || fail "TQL.ADF is in the working directory itself"

t send-keys M-q
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
echo "score_columns: a column entered, averaged over two chosen columns, saved"
