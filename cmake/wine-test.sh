#!/usr/bin/env bash
# ctest starts each Windows test program through here, in Wine:
#   wine-test.sh PREFIX PROGRAM.exe [ARGS...]
# Now and then Wine ends a program before the program has run: a failing
# status in a few milliseconds and not a byte of output (two unrelated
# tests at once in one CI run; every test program writes Google Test's
# banner first). Such a start is tried once more, saying so. A program that
# wrote anything, or that fails the same way twice, keeps its failure.
set -uo pipefail
here=$(dirname "$0")
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
  "$here/wine-emulator.sh" "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ]; then
    break
  fi
  echo "wine-test.sh: Wine ended $2 with status $status before it wrote" \
    "anything (start $attempt of 2)" >&2
done
cat "$output"
exit "$status"
