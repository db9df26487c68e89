# What every scenario in tmux needs, sourced first thing:
#   . "$(dirname "$0")/common.bash" "$@"
# $1: the programs' directory, $2: the source directory (by default the
# checkout this file is in).
#
# Sets: bin, src, tql (the program's path), work (a scratch directory, removed
# on exit), conf (the tmux.conf in it; append options before the first pane).
# Offers: t (tmux on a private server), need_programs, new_pane, tql_line,
# start_tql, pane_text, fail, wait_for (a fixed text), await (a pattern),
# wait_gone (a fixed text), stop_server, go_to_score_11. The waits give up
# after $wait_seconds (10 unless the scenario raises it). pane_text, fail and
# the waits read the current pane, or the one of the session $pane names
# (pane=NAME wait_for ...).
set -euo pipefail

bin=$(cd "${1:?usage: $0 PROGRAMS_DIR [SOURCE_DIR]}" && pwd)
# shellcheck disable=SC2034 # used by the scenarios
src=$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
tql=$bin/tql
wait_seconds=10

# Without tmux the scenario cannot run here: skipped, not failed.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

# Fails unless each named program is in the programs' directory.
need_programs() {
  local p
  for p in "$@"; do [ -x "$bin/$p" ] || { echo "missing $bin/$p"; exit 1; }; done
}

export LC_ALL=C.UTF-8
work=$(mktemp -d)
sock=tql-$(basename "$0" .sh)-$$
t() { tmux -L "$sock" "$@"; }

# A tql still running when its server goes rescues its work into $work: give
# it time to finish before the directory is removed.
cleanup() {
  if t kill-server >/dev/null 2>&1; then sleep 0.5; fi
  rm -rf "$work"
}
trap cleanup EXIT

conf=$work/tmux.conf
cat >"$conf" <<'CONF'
set -g default-terminal tmux-256color
CONF

# The pane's text as it is now.
pane_text() { t capture-pane -p ${pane:+-t "$pane"}; }

# Ends the scenario with a reason and the screen as it is.
fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  pane_text 2>/dev/null || true
  exit 1
}

# Waits until the pane shows the text (a fixed string).
wait_for() {
  local _
  for _ in $(seq $((wait_seconds * 10))); do
    pane_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
}

# Waits until the pane shows the pattern (grep -E); $2 says what went wrong if not.
await() {
  local _
  for _ in $(seq $((wait_seconds * 10))); do
    pane_text | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  fail "${2:-never showed: $1}"
}

# Waits until the pane no longer shows the text (a fixed string).
wait_gone() {
  local _
  for _ in $(seq $((wait_seconds * 10))); do
    pane_text | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still showed: $1"
}

# Ends the tmux server and waits until it is gone, so that the next new_pane
# starts a server of its own instead of reaching the one still shutting down.
stop_server() {
  local pid _
  pid=$(t display-message -p '#{pid}' 2>/dev/null) || pid=
  t kill-server >/dev/null 2>&1 || true
  [ -n "$pid" ] || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

# A new session with one 80 x 25 pane running the shell command $1; $2, when
# given, names the session (for a scenario that runs several).
new_pane() { t -f "$conf" new-session -d ${2:+-s "$2"} -x 80 -y 25 "$1"; }

# The shell command that runs tql in $work, or in the directory $tql_dir
# names (tql_dir=DIR start_tql ...), with its configuration directory (the
# print defaults TQL.PDF) and its private directory (where rescues are noted)
# in $work; it prints "tql-exit=STATUS" when tql ends and keeps the pane for
# reading. Leading NAME=VALUE arguments go into tql's environment; the rest
# are tql's arguments.
tql_line() {
  local cmd="cd '${tql_dir:-$work}' && XDG_CONFIG_HOME='$work/config' XDG_STATE_HOME='$work/state'"
  while [ $# -gt 0 ] && [[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    cmd+=" ${1%%=*}=$(printf '%q' "${1#*=}")"
    shift
  done
  cmd+=" '$tql'"
  [ $# -eq 0 ] || cmd+=$(printf ' %q' "$@")
  printf '%s' "$cmd; echo tql-exit=\$?; exec sleep 600"
}

# tql_line's command in a new pane.
start_tql() { new_pane "$(tql_line "$@")"; }

# Scrolls the grid's score cells to begin at score column 11 ("Go to score.."
# in the Layout menu) and waits for its header.
go_to_score_11() {
  t send-keys M-l
  wait_for "Go to score.."
  t send-keys g
  wait_for "Go to score:"
  t send-keys BSpace 1 1 Enter
  wait_for "     11     12     13     14     15     16"
}

# A field of a student record: the text, then NULs to the field's size.
record_field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

# Writes $work/class.tql, a 30-column class of two students (Ada Lovelace,
# section 1, and Charles Babbage, section 2) whose records carry $1 empty score
# cells (0 to 30), and its empty note file $work/class.tqn.
write_two_student_class() {
  local cells=$1
  class_student_record() {
    printf '\0'; record_field "" 7; record_field "" 3; record_field "$1" 26; record_field "$2" 26
    record_field "0" 5; record_field "$3" 3
    printf 'O'; head -c $((7 * cells)) /dev/zero; printf '\r\n'
  }
  {
    printf '#TQL data file\r\n300 1800000000 0 0\r\n'
    printf '#Parameter Settings\r\n1 100.000 1 0 30\r\n'
    printf '#Letter grade information\r\n1\r\n'
    for p in 4.3 4.0 3.7 3.3 3.0 2.7 2.3 2.0 1.7 1.3 1.0 0.7 0.0; do printf '%f\r\n' "$p"; done
    printf '#Score information\r\n\aEND\r\n#Student records\r\n'
    class_student_record "Ada Lovelace" 1001 1
    class_student_record "Charles Babbage" 1002 2
    printf '\aEND\r\n'
  } >"$work/class.tql"
  printf '\x1f\x0f' >"$work/class.tqn"
}
