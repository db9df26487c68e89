#!/bin/sh
# A stand-in for a print spooler: appends the job on its standard input to
# $1, followed by a line "--- end of job ---". When the file $2 holds a
# number, that number is the exit status of this run and the file is
# removed (so a spooler can fail once and then work).
out=$1
status_file=$2
cat >>"$out"
printf '\n--- end of job ---\n' >>"$out"
if [ -n "$status_file" ] && [ -s "$status_file" ]; then
  status=$(cat "$status_file")
  rm -f "$status_file"
  exit "$status"
fi
exit 0
