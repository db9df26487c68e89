#!/usr/bin/env bash
# A printer named as the print file that fails (here /dev/full, whose writes
# fail as a printer out of paper does) is a critical error that is not the
# disk's: the system-error box, any key, the work rescued, status 5; never the
# disk-error box, which would offer to retry a disk.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
[ -c /dev/full ] || { echo "no /dev/full here"; exit 77; }
mkdir "$work/tmp"
write_two_student_class 0

start_tql TMP="$work/tmp" class.tql
wait_for "Ada Lovelace"
# A score typed and not saved, for the rescue to keep.
t send-keys Tab Tab Tab
sleep 0.2
t send-keys Space 8 7 Enter
await "Ada Lovelace.* 87" "the score never showed"

t send-keys M-p
wait_for "Print Tallyquill"
t send-keys t
wait_for "Send print output to:"
t send-keys Right Enter
wait_for "[ Print File ]"
t send-keys /dev/full Enter
wait_for "already exists."
t send-keys Enter  # Append
wait_for "A non-disk critical error"
wait_for "Press any key to terminate."
pane_text | grep -qF "Drive not responding" && fail "the disk-error box came up for a printer"
t send-keys x
wait_for "File Saved as SAVExxxx.TQL"
t send-keys Enter
wait_for "tql-exit=5"
rescue=$(grep -la "Ada Lovelace" "$work/tmp"/save*.tql 2>/dev/null | head -1) || true
[ -n "$rescue" ] || fail "no rescue file in TMP"
record=$(grep -a "Ada Lovelace" "$rescue" | head -c 78 | tail -c 6)
[ "$record" = "    87" ] || fail "the rescue file holds '$record' for the score"
echo "printer_critical_error: the system-error box, the work in $(basename "$rescue"), status 5"
