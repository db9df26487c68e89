#!/usr/bin/env bash
# A name with accents, typed in a UTF-8 terminal, is kept: "José Müller" added
# through Roster, "Add One student", shows as typed, and the saved gradebook
# holds its CP437 bytes (0x82 for é, 0x81 for ü).
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql

write_two_student_class 0
start_tql class.tql
wait_for "Ada Lovelace"

t send-keys M-o
await "Add One student"
t send-keys o
await "\[ Add Student \]"
t send-keys -l "Müller, José"
t send-keys Tab
t send-keys -l JM7
t send-keys Tab
t send-keys -l 3
t send-keys Tab Enter
await "Müller, José +3 " "the new student's name does not show as typed"

t send-keys M-q
await "tql-exit=0"
LC_ALL=C grep -aq $'M\x81ller, Jos\x82' "$work/class.tql" || fail "the saved name: $(grep -a 'JM7' "$work/class.tql" | cat -v)"
echo "accented_name: Müller, José is saved as its CP437 bytes"
