#!/usr/bin/env bash
# A save that never finishes loses nothing: tql is killed (SIGKILL) in the
# middle of saving a full class (2000 students x 300 scores), again and again
# at different moments, and the gradebook on disk is each time either the old
# file, whole, or the new one, whole: never anything in between.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql tql_full_class
make_class=$bin/tql_full_class
# A full class takes a while to load, sort and save.
wait_seconds=30
# tql is the pane's own process here: keep the pane when it dies.
echo 'set -g remain-on-exit on' >>"$conf"

mkdir "$work/orig" "$work/run"
"$make_class" "$work/orig/full.tql"
old=$(md5sum <"$work/orig/full.tql")

# One run: a fresh copy of the class, tql on it (tql itself is the pane's
# process), the roster sorted so that the save writes something new, Alt-S.
start_run() {
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$work/orig/full.tql" "$work/orig/full.tqn" "$work/run/"
  new_pane "cd '$work/run' && XDG_CONFIG_HOME='$work/run/config' exec '$tql' full.tql"
  await "Student 1999"
  t send-keys M-a
  await "1\) +. Student 0000"
  pid=$(t display -p '#{pane_pid}')
  t send-keys M-s
}

# The new file, from a save left to finish.
start_run
await "File saved\.|[0-9]k  full\.tql"
t send-keys M-q
for _ in $(seq 100); do [ "$(t display -p '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
stop_server
new=$(md5sum <"$work/run/full.tql")
[ "$new" != "$old" ] || fail "the sorted class saved the same bytes as the old one"

# Killed while the replacement is being written: at once when it appears,
# then a little later each time.
mid_save=0
for delay in 0 0 0.001 0.002 0.005 0.01 0.02 0.05 0.1 0.2; do
  start_run
  seen=0
  for _ in $(seq 2000); do
    if compgen -G "$work/run/.full.tql.*~" >/dev/null; then seen=1; break; fi
  done
  sleep "$delay"
  if [ "$seen" = 1 ] && compgen -G "$work/run/.full.tql.*~" >/dev/null; then mid_save=$((mid_save + 1)); fi
  kill -KILL "$pid"
  stop_server
  now=$(md5sum <"$work/run/full.tql")
  if [ "$now" = "$old" ]; then
    echo "killed after ${delay}s: the old file, whole"
  elif [ "$now" = "$new" ]; then
    echo "killed after ${delay}s: the new file, whole"
  else
    fail "killed after ${delay}s: full.tql is neither the old nor the new file ($(stat -c %s "$work/run/full.tql") bytes)"
  fi
done
[ "$mid_save" -gt 0 ] || fail "no kill landed in the middle of a save"
echo "ok: $mid_save kills in the middle of a save"
