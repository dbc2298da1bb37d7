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
exec wine "$@"
