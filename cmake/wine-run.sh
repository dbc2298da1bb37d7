#!/usr/bin/env bash
# Runs a Windows program under Wine with the test environment of this build:
# a private prefix, no debug chatter, no install prompts and the test display.
# The prefix lives in the build tree (VELARIX_WINEPREFIX, set by scripts/test).
set -u
: "${WINEPREFIX:=${VELARIX_WINEPREFIX:-$HOME/.velarix-wine}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${DISPLAY:=${VELARIX_DISPLAY:-}}"
[ -n "$DISPLAY" ] && export DISPLAY
# A program that wrote nothing at all never got to run (Wine at times ends a
# process start on a busy machine before the program's first line): such a
# start is made again, twice at most. Whatever the program wrote is passed
# on once it has ended, with its exit code.
out=$(mktemp "${TMPDIR:-/tmp}/velarix-run.XXXXXX") || exec wine "$@"
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  wine "$@" >"$out" 2>&1
  rc=$?
  [ -s "$out" ] && break
done
cat "$out"
exit "$rc"
