#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix
# on first use: wine-emulator.sh PREFIX PROGRAM.exe [ARGS...].
# Mono and Gecko are skipped (no install prompts); Wine's own chatter is off.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine writes the registry files only when it shuts down: a marker of our
# own says the prefix is ready. Tests start in parallel: one of them creates
# the prefix, the others wait for it.
if [ ! -f "$WINEPREFIX/.tolvex-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.tolvex-ready" ]; then
      wineboot -i >/dev/null 2>&1
      touch "$WINEPREFIX/.tolvex-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
