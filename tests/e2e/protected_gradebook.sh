#!/usr/bin/env bash
# A teacher's first gradebook, protected: "[ New File ]" from the opening
# screen, a student and a score typed into the grid, a second student added
# through Roster, "Add One student", a password set, saved, quit; then opened
# again by name, a wrong password refused, the right one typed in lower case
# with blanks around it, and both students are there.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql

start_tql
await "TALLYQUILL version 4.0"
if ! t capture-pane -p | grep -qF "New File"; then fail "no opening screen"; fi

# "New File" (the second button), the name before the extension, 30 scores.
t send-keys Tab Enter
await "\[ New File \]"
t send-keys -l CLASS1
t send-keys Enter
await "CLASS1\.tql"

# The cursor starts on the grade cell: Tab to the name, Space opens the edit
# box, Enter stores; then Tab past the section to the first score.
t send-keys Tab Space
sleep 0.2
t send-keys -l "Ada Lovelace"
t send-keys Enter
await "Ada Lovelace"
t send-keys Tab Tab Space
sleep 0.2
t send-keys -l 87
t send-keys Enter
await "Ada Lovelace +87"

# Roster menu, "Add One student": name, ID number, section, then Tab to Accept.
t send-keys M-o
await "Add One student"
t send-keys o
await "\[ Add Student \]"
t send-keys -l "Charles Babbage"
t send-keys Tab
t send-keys -l CB1791
t send-keys Tab
t send-keys -l 2
t send-keys Tab Enter
await "Charles Babbage +2 "
if t capture-pane -p | grep -qF "[ Add Student ]"; then fail "the dialog is still there"; fi

# File menu, "Password protection": ON, the password, Accept, then again.
t send-keys M-f
await "Password protection"
t send-keys p
await "\[ Password Protection \]"
t send-keys Space Enter
t send-keys -l "Red Apple"
t send-keys Enter Enter
await "\[ Verify Password \]"
t send-keys -l "RED APPLE"
t send-keys Enter
await "CLASS1\.tql <encrypted>"

t send-keys M-s
await "File encrypted and saved\.|CLASS1\.tql <encrypted>"
t send-keys M-q
await "tql-exit=0"
stop_server

file=$work/CLASS1.tql
[ -f "$file" ] || fail "no CLASS1.tql written"
sed -n 2p "$file" | grep -qE '^300 [0-9]+ 1 [0-9]+' || fail "the file does not say it is protected: $(sed -n 2p "$file")"
for name in "Ada Lovelace" "Charles Babbage"; do
  if grep -qa "$name" "$file"; then fail "$name is in the file in the clear"; fi
done

# Opened again by name (in another case), the wrong password first.
start_tql class1.tql
await "Enter Password:"
t send-keys -l "green pear"
t send-keys Enter
await "Password does not match file!"
t send-keys Enter
await "Enter Password:"
t send-keys -l "  red apple "
t send-keys Enter
await "Ada Lovelace +87"
await "Charles Babbage +2 "
await "CLASS1\.tql <encrypted>"
t send-keys M-q
await "tql-exit=0"
echo "ok"
