#!/usr/bin/env bash
# ctest starts each Windows test program through here, in Wine:
#   wine-test.sh PREFIX PROGRAM.exe [ARGS...]
# Now and then Wine 8 fails to start a program at all: its loader finds the
# address of the shared user data already taken ("failed to map the shared
# user data", status c0000018) and gives up, in a few milliseconds, before
# the program's main. Every test program links Google Test's main, whose
# first line is "Running main() from ...". A failing run without that line
# never ran, so it is started once more, saying so and showing what Wine
# printed. A program that ran keeps its result, whatever it was.
set -uo pipefail
here=$(dirname "$0")
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
  "$here/wine-emulator.sh" "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || grep -q "^Running main() from" "$output"; then
    break
  fi
  {
    echo "wine-test.sh: Wine ended $2 with status $status before its main" \
      "ran (start $attempt of 2); Wine printed:"
    sed 's/^/  | /' "$output"
  } >&2
done
cat "$output"
exit "$status"
