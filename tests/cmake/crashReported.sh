#!/usr/bin/env bash
# Runs the program that crashes at its first start through the test runner:
# the run must fail with the crash and the program must have started once.
# Usage: crashReported.sh <runner> <program>
set -u
runner=$1
program=$2
starts=$(mktemp "${TMPDIR:-/tmp}/velarix-crash.XXXXXX")
trap 'rm -f "$starts"' EXIT
: >"$starts"
export VELARIX_CRASH_STARTS="Z:${starts//\//\\}"
output=$("$runner" "$program" 2>&1)
rc=$?
count=$(wc -c <"$starts")
printf '%s\n' "$output"
echo "exit code $rc, started $count time(s)"
if [ "$rc" -eq 0 ]; then
  echo "FAILED: the crash was reported as success"
  exit 1
fi
if [ "$count" -ne 1 ]; then
  echo "FAILED: the program was started $count times"
  exit 1
fi
case $output in
  *PASSED*) echo "FAILED: a later start passed in the crash's place"; exit 1 ;;
esac
echo "the crash was reported"
