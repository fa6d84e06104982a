#!/usr/bin/env bash
# Durability seen from the system calls: the release build's tolvex-cli run
# under strace for a backup, a swap, a restore and a re-backup of the CFS2
# sample, each checked for temporaries flushed before their renames and a
# backup durable before the state file records it; then runs killed at
# their barriers, checked for damage and swept by the next start
# (tests/scripts/trace_test.sh). The power cuts themselves are modelled in
# the unit suite (tests/power_cut_test.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages libfltk1.3-dev strace python3

say "Building the release preset's tolvex-cli and tolvex-crash-check"
cmake --preset default >/dev/null
cmake --build --preset default --target tolvex-cli tolvex-crash-check

say "Tracing tolvex-cli on examples/cfs2"
bash tests/scripts/trace_test.sh build/default/cli/tolvex-cli \
  build/default/tests/scripts/tolvex-crash-check examples/cfs2
