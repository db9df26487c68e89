#!/usr/bin/env bash
# reads_cleanly.sh PAGE: the manual page formats without a single warning,
# both through groff with every warning on and the way man shows it.
set -euo pipefail
page=${1:?usage: $0 PAGE}
for tool in groff man; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
export LC_ALL=C.UTF-8 MANWIDTH=80
warnings=$( { groff -man -ww -z -Tutf8 "$page"; man --warnings -E UTF-8 -l "$page" >/dev/null; } 2>&1 )
if [ -n "$warnings" ]; then
  echo "$page:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "$page reads cleanly"
