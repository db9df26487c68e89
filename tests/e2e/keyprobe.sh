#!/usr/bin/env bash
# The real terminal in tmux: keys typed arrive as themselves, and the terminal
# is put back as it was when the program ends and when it crashes.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql_keyprobe
probe=$bin/tql_keyprobe

# Modified keys such as Ctrl+PgUp reach the probe only as extended keys.
echo 'set -g extended-keys on' >>"$conf"

# The probe runs under a shell that reports how it ended and then keeps the
# pane alive, so that the pane's modes can be read afterwards.
run_probe() { printf '%s; echo probe-exit=$?; exec sleep 600' "$probe"; }

# The pane's modes once the probe is gone: the normal screen, no mouse or
# keypad modes, auto-wrap and the cursor back.
check_restored() {
  local modes
  modes=$(t display -p 'alt=#{alternate_on} sgr=#{mouse_sgr_flag} mouse=#{mouse_standard_flag} keypad=#{keypad_flag} wrap=#{wrap_flag} cursor=#{cursor_flag}')
  [ "$modes" = "alt=0 sgr=0 mouse=0 keypad=0 wrap=1 cursor=1" ] || fail "$1: terminal left as $modes"
}

t -u -f "$conf" new-session -d -x 80 -y 25 "$(run_probe)"
wait_for "tql key probe"
[ "$(t display -p '#{alternate_on}')" = 1 ] || fail "the probe is not on the alternate screen"

t send-keys F1
wait_for "key 1: F1"
t send-keys C-PageUp
wait_for "key 2: Ctrl+PgUp"
t send-keys M-t
wait_for "key 3: Alt+'t'"
t send-keys BTab
wait_for "key 4: Shift+Tab"
t send-keys -l "é"
wait_for "key 5: 'é'"
t send-keys F10 C-Right S-Up M-=
wait_for "key 9: Alt+'='"
screen=$(t capture-pane -p)
for want in "key 6: F10" "key 7: Ctrl+Right" "key 8: Shift+Up"; do
  grep -qF -- "$want" <<<"$screen" || fail "missing $want"
done

t send-keys C-q
wait_for "probe-exit=0"
check_restored "after Ctrl+Q"

# A crash: the crash handler restores the terminal before the process dies.
t respawn-pane -k "$(run_probe)"
wait_for "tql key probe"
pid=$(t capture-pane -p | sed -n 's/.*pid \([0-9]*\):.*/\1/p' | head -1)
[ -n "$pid" ] || fail "no pid shown"
kill -SEGV "$pid"
wait_for "probe-exit=139"
check_restored "after SIGSEGV"

echo "keyprobe: all keys arrived; terminal restored after exit and after SIGSEGV"
