#!/usr/bin/env bash
# options_agree.sh PROGRAM PAGE [--may-be-empty]
# Passes when the options PROGRAM --help lists are exactly those the manual
# page PAGE (man source) gives under OPTIONS; prints the difference otherwise.
#
# What counts as an option, so that a new one is found wherever it is added:
#  - in --help: an indented line whose first word starts with '-' or '/'; the
#    words of its first column (up to two blanks) that start so are its names:
#    "  /B, -B     black and white" gives /B and -B, "  -o OUT  ..." gives -o;
#  - in the page: the tag line after each .TP or .TQ of the OPTIONS section,
#    fonts and escapes taken off, read the same way.
# "--name=VALUE" counts as --name. Without --may-be-empty, finding no option
# on either side fails, so that a changed layout cannot pass unseen.
set -euo pipefail
export LC_ALL=C
program=${1:?usage: $0 PROGRAM PAGE [--may-be-empty]}
page=${2:?usage: $0 PROGRAM PAGE [--may-be-empty]}
may_be_empty=${3:-}

# Words starting with - or / followed by a letter or '-', one a line.
option_words() {
  tr ', \t[]|' '\n\n\n\n\n\n' | sed -n 's/=.*//; /^[-/][A-Za-z?-]/p'
}

from_help() {
  timeout 30 "$program" --help </dev/null 2>/dev/null | awk '
    /^[ \t]+[-\/]/ {
      line = $0
      sub(/^[ \t]+/, "", line)
      gap = index(line, "  ")
      if (gap) line = substr(line, 1, gap - 1)
      print line
    }' | option_words || true
}

from_page() {
  awk '
    /^\.SH/ {
      title = $0
      sub(/^\.SH[ \t]+/, "", title)
      gsub(/"/, "", title)
      in_options = (title == "OPTIONS")
      if (in_options) seen = 1
      tag = 0
      next
    }
    !in_options { next }
    /^\.(TP|TQ)([ \t]|$)/ { tag = 1; next }
    tag && /^\.\\"/ { next }
    tag {
      tag = 0
      line = $0
      sub(/^\.[A-Za-z]+[ \t]*/, "", line)
      gsub(/\\-/, "-", line)
      gsub(/\\f(\[[^]]*\]|\(..|.)/, "", line)
      gsub(/\\[&%]/, "", line)
      gsub(/\\\(em|\\\(en/, " ", line)
      gsub(/"/, " ", line)
      print line
    }
    END { if (!seen) print "no OPTIONS section" > "/dev/stderr" }' "$page" | option_words
}

help_options=$(from_help | sort -u)
page_options=$(from_page | sort -u)

if [ -z "$help_options$page_options" ] && [ "$may_be_empty" != --may-be-empty ]; then
  echo "no options found in '$program --help' nor in $page" >&2
  exit 1
fi
only_help=$(comm -23 <(echo "$help_options") <(echo "$page_options") | sed '/^$/d')
only_page=$(comm -13 <(echo "$help_options") <(echo "$page_options") | sed '/^$/d')
if [ -n "$only_help$only_page" ]; then
  [ -z "$only_help" ] || echo "in --help but not under OPTIONS in $page:" $only_help >&2
  [ -z "$only_page" ] || echo "under OPTIONS in $page but not in --help:" $only_page >&2
  exit 1
fi
echo "options agree:" ${help_options:-none}
