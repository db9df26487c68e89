#!/usr/bin/env bash
# The options check itself: it must see an option missing on either side in
# the forms that help texts and pages use, or it would pass whatever they say.
set -euo pipefail
check=$(dirname "$0")/options_agree.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/prog" <<'PROG'
#!/bin/sh
cat <<'HELP'
Usage: prog [/B | /L] [--export FORMAT FILE [-o OUT]]
  FILE.TQL          the file
  /B, -B            black and white
  --export FORMAT FILE
                    writes FILE as FORMAT
  -o OUT            where --export writes
  --level=N         how much
HELP
PROG
chmod +x "$work/prog"

page() {
  cat <<'PAGE'
.TH PROG 1
.SH DESCRIPTION
.TP
.B \-\-not\-an\-option
outside OPTIONS
.SH OPTIONS
.TP
.I FILE.TQL
the file
.TP
.BR /B ", " \-B
black and white
.TP
\fB\-\-export\fR \fIFORMAT FILE\fR
writes FILE as FORMAT
.TP
.BI \-o " OUT"
where it writes
.TP
.BI \-\-level= N
how much
PAGE
}

failures=0
expect() {  # expect pass|fail NAME: runs the check on $work/page.1
  local want=$1 name=$2 got=pass
  "$check" "$work/prog" "$work/page.1" >/dev/null 2>&1 || got=fail
  if [ "$got" != "$want" ]; then
    echo "FAILED: $name: the check said $got, expected $want"
    failures=$((failures + 1))
  fi
}

page >"$work/page.1"
expect pass "help and page agree"
page | grep -v -- '-o " OUT"' >"$work/page.1"
expect fail "an option of --help missing from the page"
{ page; printf '.TP\n.B \\-\\-extra\nnot in --help\n'; } >"$work/page.1"
expect fail "an option of the page missing from --help"
page | sed 's/^\.SH OPTIONS$/.SH OPTIONEN/' >"$work/page.1"
expect fail "a page without OPTIONS"
[ "$failures" -eq 0 ] && echo "the options check sees both sides"
exit "$failures"
