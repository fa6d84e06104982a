#!/usr/bin/env bash
# Builds tolvex and runs the whole test suite, stage by stage (tools/test.d):
# unit and end-to-end tests under AddressSanitizer and UBSan, the windows, the
# command line, the Windows build under Wine, fuzzing and crash tests.
# Installs what it needs on Debian (run as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/common.sh
failed=()
for stage in tools/test.d/*.sh; do
  say "Stage $(basename "$stage")"
  if ! bash "$stage"; then
    failed+=("$(basename "$stage")")
    say "Stage $(basename "$stage") FAILED"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  say "Failed stages: ${failed[*]}"
  exit 1
fi
say "All stages passed"
