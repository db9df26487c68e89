#!/usr/bin/env bash
# The grade report of the sample class printed to a file from the Print menu:
# a DOS text file ending with the page break; then to report.pdf, whose pages
# pdftotext reads back as the text file's pages; at the end TQL.PDF holds the
# print defaults.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
command -v pdftotext >/dev/null 2>&1 || { echo "pdftotext (poppler-utils) is not installed"; exit 77; }
cp "$src"/samples/sample.tql "$src"/samples/sample.tqn "$work"/

# Prints the grade report to the file named $1.
print_report() {
  t send-keys M-p
  wait_for "Print Tallyquill"
  t send-keys t
  wait_for "Send print output to:"
  t send-keys Right Enter
  wait_for "[ Print File ]"
  t send-keys "$1" Enter
}
# Waits until the file $1 is there and its last three bytes are FF CR LF, or
# (for a PDF) it ends with the PDF's end marker.
wait_for_file() {
  for _ in $(seq 100); do
    if [ -s "$work/$1" ]; then
      case $1 in
        *.pdf) tail -c 8 "$work/$1" | grep -q '%%EOF' && return 0 ;;
        *) [ "$(tail -c 3 "$work/$1" | od -An -tx1 | tr -d ' ')" = 0c0d0a ] && return 0 ;;
      esac
    fi
    sleep 0.1
  done
  fail "no finished $1"
}
# The page's lines that hold something, blanks squeezed: what both forms share.
squeezed() { sed 's/ *$//' | grep -v '^$' | tr -s ' ' || true; }

start_tql sample.tql
wait_for "Abernathy, Rose"

print_report report.txt
wait_for_file report.txt
head -c 48 "$work/report.txt" | grep -q "^TALLYQUILL    File: sample.tql     Date: " || fail "no page header"
tr -d '\r' <"$work/report.txt" | grep -qE "^    1\) 87\.85  +Abernathy, Rose +9 +9\.5 +B- +19 +96 +8 *$" ||
  fail "the first student's line is not in the report"
# Every line ends with CR LF.
[ "$(grep -c $'\r$' "$work/report.txt")" = "$(wc -l <"$work/report.txt")" ] || fail "a line without CR LF"

print_report report.pdf
wait_for_file report.pdf
pages=$(tr -d '\r' <"$work/report.txt" | awk 'BEGIN { RS = "\f" } END { print NR - 1 }')
[ "$pages" -ge 2 ] || fail "the sample's report should take more than one page"
pdfinfo "$work/report.pdf" | grep -qE "^Pages: +$pages$" || fail "the PDF does not have $pages pages"
for p in $(seq "$pages"); do
  tr -d '\r' <"$work/report.txt" | awk -v page="$p" 'BEGIN { RS = "\f" } NR == page' | squeezed >"$work/text$p"
  pdftotext -layout -f "$p" -l "$p" "$work/report.pdf" - | tr -d '\f' | squeezed >"$work/pdf$p"
  [ -s "$work/text$p" ] || fail "page $p of the text report is empty"
  diff "$work/text$p" "$work/pdf$p" || fail "page $p of the PDF is not the report's page $p"
done

t send-keys M-q
wait_for "tql-exit="
t capture-pane -p | grep -qF "tql-exit=0" || fail "tql did not end with status 0"
[ "$(cat "$work/config/tql/TQL.PDF")" = "0 0 0 0 0 1 -1 " ] || fail "TQL.PDF holds '$(cat "$work/config/tql/TQL.PDF")'"
echo "print_report: the grade report as a text file and as a $pages-page PDF"
