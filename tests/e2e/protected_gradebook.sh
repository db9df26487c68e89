#!/usr/bin/env bash
# A teacher's first gradebook, protected: "[ New File ]" from the opening
# screen, a student and a score typed into the grid, a second student added
# through Roster, "Add One student", a password set, saved, quit; then opened
# again by name, a wrong password refused, the right one typed in lower case
# with blanks around it, and both students are there.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
bin=$(cd "$1" && pwd)
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
tql=$bin/tql
[ -x "$tql" ] || { echo "missing $tql"; exit 1; }

work=$(mktemp -d)
sock=tql-protected-$$
t() { tmux -L "$sock" "$@"; }
trap 't kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
CONF

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  t capture-pane -p 2>/dev/null || true
  exit 1
}

# Waits until the pane shows the text (an extended regular expression), at most 10 seconds.
wait_for() {
  for _ in $(seq 100); do
    t capture-pane -p | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
}

# tql under a shell that says how it ended and keeps the pane for reading.
start_tql() {
  t -f "$work/tmux.conf" new-session -d -x 80 -y 25 \
    "cd '$work' && LC_ALL=C.UTF-8 '$tql' $*; echo tql-exit=\$?; exec sleep 600"
}

start_tql
wait_for "TALLYQUILL version 4.0"
if ! t capture-pane -p | grep -qF "New File"; then fail "no opening screen"; fi

# "New File" (the second button), the name before the extension, 30 scores.
t send-keys Tab Enter
wait_for "\[ New File \]"
t send-keys -l CLASS1
t send-keys Enter
wait_for "CLASS1\.tql"

# The cursor starts on the grade cell: Tab to the name, Space opens the edit
# box, Enter stores; then Tab past the section to the first score.
t send-keys Tab Space
sleep 0.2
t send-keys -l "Ada Lovelace"
t send-keys Enter
wait_for "Ada Lovelace"
t send-keys Tab Tab Space
sleep 0.2
t send-keys -l 87
t send-keys Enter
wait_for "Ada Lovelace +87"

# Roster menu, "Add One student": name, ID number, section, then Tab to Accept.
t send-keys M-o
wait_for "Add One student"
t send-keys o
wait_for "\[ Add Student \]"
t send-keys -l "Charles Babbage"
t send-keys Tab
t send-keys -l CB1791
t send-keys Tab
t send-keys -l 2
t send-keys Tab Enter
wait_for "Charles Babbage +2 "
if t capture-pane -p | grep -qF "[ Add Student ]"; then fail "the dialog is still there"; fi

# File menu, "Password protection": ON, the password, Accept, then again.
t send-keys M-f
wait_for "Password protection"
t send-keys p
wait_for "\[ Password Protection \]"
t send-keys Space Enter
t send-keys -l "Red Apple"
t send-keys Enter Enter
wait_for "\[ Verify Password \]"
t send-keys -l "RED APPLE"
t send-keys Enter
wait_for "CLASS1\.tql <encrypted>"

t send-keys M-s
wait_for "File encrypted and saved\.|CLASS1\.tql <encrypted>"
t send-keys M-q
wait_for "tql-exit=0"
t kill-server

file=$work/CLASS1.tql
[ -f "$file" ] || fail "no CLASS1.tql written"
sed -n 2p "$file" | grep -qE '^300 [0-9]+ 1 [0-9]+' || fail "the file does not say it is protected: $(sed -n 2p "$file")"
for name in "Ada Lovelace" "Charles Babbage"; do
  if grep -qa "$name" "$file"; then fail "$name is in the file in the clear"; fi
done

# Opened again by name (in another case), the wrong password first.
start_tql class1.tql
wait_for "Enter Password:"
t send-keys -l "green pear"
t send-keys Enter
wait_for "Password does not match file!"
t send-keys Enter
wait_for "Enter Password:"
t send-keys -l "  red apple "
t send-keys Enter
wait_for "Ada Lovelace +87"
wait_for "Charles Babbage +2 "
wait_for "CLASS1\.tql <encrypted>"
t send-keys M-q
wait_for "tql-exit=0"
echo "ok"
