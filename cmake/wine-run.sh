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
# Wine at times ends a process start on a busy machine before the program's
# first line: such a start is made again, twice at most. A start counts as
# never made only when the program wrote nothing at all and did not make the
# file named in VELARIX_RUN_STARTED, which every test program makes before
# main (platform/testsupport/runStart.cpp): a program that ran and crashed
# before writing anything is reported with its exit code, never run again.
# Whatever the program wrote is passed on once it has ended, with its exit
# code.
out=$(mktemp "${TMPDIR:-/tmp}/velarix-run.XXXXXX") || exec wine "$@"
started="$out.started"
# Every run has a folder of its own for the files it writes: its scratch
# folder (VELARIX_RUN_SCRATCH, below which testsupport::scratchDir makes its
# folders) and its temporary folder (VELARIX_RUN_TEMP, which the program
# makes its TEMP and TMP before main). The cases of a program run side by
# side, each in a process of its own, and would otherwise meet in the same
# files. Removed when the run ends.
files="$out.files"
trap 'rm -rf "$out" "$started" "$files"' EXIT
mkdir -p "$files/scratch" "$files/temp" || exit 1
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }
export VELARIX_RUN_STARTED="$(windows_path "$started")"
export VELARIX_RUN_SCRATCH="$(windows_path "$files/scratch")"
export VELARIX_RUN_TEMP="$(windows_path "$files/temp")"
for attempt in 1 2 3; do
  rm -f "$started"
  wine "$@" >"$out" 2>&1
  rc=$?
  [ -s "$out" ] && break
  if [ -e "$started" ]; then
    echo "wine-run: $1 ended with exit code $rc and wrote nothing" >&2
    [ "$rc" -ne 0 ] || rc=1
    break
  fi
  [ "$attempt" -lt 3 ] && echo "wine-run: $1 never started (exit code $rc): starting it again" >&2
done
cat "$out"
exit "$rc"
