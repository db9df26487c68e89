#!/usr/bin/env bash
# A text field that is full takes no more characters at its end: a name typed
# past the 25 characters of its edit box keeps its first 25, with Insert off
# (the start) as with it on; the characters past the end are refused, not
# written over the last one.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql

write_two_student_class 30

start_tql class.tql
await "Ada Lovelace" "the gradebook never showed"

# From the grade cell one Tab reaches the name; Space opens its edit box with
# the cursor at the start, in overwrite mode: 30 letters over the name.
t send-keys Tab Space
await "┌─{25}┐" "the name's edit box never opened"
t send-keys -l ABCDEFGHIJKLMNOPQRSTUVWXYZabcd
t send-keys Enter
await "► ABCDEFGHIJKLMNOP 1" "the first name never showed"

# The next student's name with Insert on: End, then 20 letters after the 15.
t send-keys Down Space
await "┌─{25}┐" "the second name's edit box never opened"
t send-keys IC End
t send-keys -l 0123456789abcdefghij
t send-keys Enter
await "Charles Babbage0 2" "the second name never showed"

t send-keys M-q
await "tql-exit=0" "Save & Quit did not end tql"

name() { grep -a "$1" "$work/class.tql" | head -c 36 | tail -c 25; }
[ "$(name ABCDEFGH)" = "ABCDEFGHIJKLMNOPQRSTUVWXY" ] || fail "the first name is '$(name ABCDEFGH)'"
[ "$(name Charles)" = "Charles Babbage0123456789" ] || fail "the second name is '$(name Charles)'"
echo "full_field: both names keep their first 25 characters"
