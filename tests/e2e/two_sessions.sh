#!/usr/bin/env bash
# Two sessions on one gradebook: the second is told who has it open and since
# when, and keeps its opening screen (and tqlimport, through a second name of
# the file, is refused); once the first is gone (killed, its lock
# left behind) the second opens the file; a save over a file that changed on
# disk asks first, and NO (the first choice) leaves the file alone.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql tqlimport

write_two_student_class 0

# Each session in a tmux session of its own, read by name.
start_in() { new_pane "$(tql_line class.tql)" "$1"; }
screen_of() { pane=$1 pane_text; }
wait_in() { pane=$1 wait_for "$2"; }

start_in first
wait_in first "Ada Lovelace"
lock="$work/.~lock.class.tql#"
[ -f "$lock" ] || fail "no lock file beside the open gradebook"
first_pid=$(head -1 "$lock")

# tqlimport through a second name of the same file is kept out as well.
ln "$work/class.tql" "$work/also.tql"
printf 'Name\nZed Zander\n' >"$work/list.csv"
before=$(md5sum <"$work/class.tql")
status=0
(cd "$work" && "$bin/tqlimport" --csv list.csv --name Name --append also.tql) >"$work/import.out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "tqlimport through a hard link ended with $status: $(cat "$work/import.out")"
grep -qF "File in use" "$work/import.out" || fail "tqlimport did not say the file is in use: $(cat "$work/import.out")"
[ "$(md5sum <"$work/class.tql")" = "$before" ] || fail "tqlimport wrote the gradebook open in tql"
rm "$work/also.tql"

start_in second
wait_in second "File in use by $(id -un)@"
wait_in second "since "
t send-keys -t second Enter
wait_in second "TALLYQUILL version 4.0"
screen_of second | grep -qF "Ada Lovelace" && fail "the second session opened the file in use"

# The first session dies without a word: its lock stays, and is stale.
kill -KILL "$first_pid"
for _ in $(seq 50); do kill -0 "$first_pid" 2>/dev/null || break; sleep 0.1; done
[ -f "$lock" ] || fail "the killed session's lock went away by itself"

# Load File, then the one gradebook in the list ("..", "class").
t send-keys -t second Enter
wait_in second "[ Load File ]"
t send-keys -t second Down Enter
wait_in second "Ada Lovelace"
[ "$(head -1 "$lock")" != "$first_pid" ] || fail "the stale lock was not taken over"

# Someone else writes the file: the next save asks, and Enter is NO.
touch -d '2001-01-01 00:00' "$work/class.tql"
before=$(md5sum <"$work/class.tql")
t send-keys -t second M-s
wait_in second "File changed on disk since"
wait_in second "it was loaded. Overwrite?"
t send-keys -t second Enter
wait_in second "File NOT saved."
[ "$(md5sum <"$work/class.tql")" = "$before" ] || fail "NO saved over the file"

# YES saves, and the session ends letting go of its lock.
t send-keys -t second M-s
wait_in second "File changed on disk since"
t send-keys -t second Left Enter
wait_in second "File saved."
t send-keys -t second M-q
wait_in second "tql-exit=0"
[ ! -e "$lock" ] || fail "the lock stayed after the session ended"
echo "two_sessions: the second session was kept out, then took over a stale lock and asked before overwriting"
