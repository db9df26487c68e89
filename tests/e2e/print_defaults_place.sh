#!/usr/bin/env bash
# TQL.PDF never goes into a system directory: tql run from /opt (as an
# installed program is run from /usr/bin), even by root, whose directory that
# is, keeps its print defaults in $XDG_CONFIG_HOME/tql. A TQL.PDF already
# beside it there is neither read nor written.
# $1: the programs' directory, $2: the source directory.
set -euo pipefail
. "$(dirname "$0")/common.bash" "$@"
need_programs tql
# Only root may put a program into /opt, as the package puts it into /usr/bin.
[ "$(id -u)" -eq 0 ] || { echo "needs root to place tql in /opt"; exit 77; }

installed=$(mktemp -d /opt/tql-e2e.XXXXXX)
trap 'cleanup; rm -rf "$installed"' EXIT
cp "$tql" "$installed/tql"
mkdir "$work/grades"
write_two_student_class 0

# Opens the class with the program in /opt and leaves with Save & Quit.
run_installed() {
  new_pane "cd '$work/grades' && HOME='$work' XDG_CONFIG_HOME='$work/conf' '$installed/tql' ../class.tql; echo tql-exit=\$?; exec sleep 600"
  wait_for "Ada Lovelace"
  t send-keys M-q
  wait_for "tql-exit=0"
  stop_server
}

printf '1 1 0 0 0 1 -1 ' >"$installed/TQL.PDF"
run_installed
[ "$(cat "$installed/TQL.PDF")" = "1 1 0 0 0 1 -1 " ] || fail "the TQL.PDF in /opt was written"
[ "$(cat "$work/conf/tql/TQL.PDF" 2>/dev/null)" = "0 0 0 0 0 1 -1 " ] ||
  fail "the defaults are not in the configuration directory, or came from /opt: '$(cat "$work/conf/tql/TQL.PDF" 2>/dev/null)'"
[ ! -e "$work/TQL.PDF" ] || fail "a TQL.PDF was written beside the working directory"

rm "$installed/TQL.PDF"
run_installed
[ ! -e "$installed/TQL.PDF" ] || fail "tql wrote its TQL.PDF into /opt"
echo "print_defaults_place: TQL.PDF kept in the configuration directory, not in /opt"
