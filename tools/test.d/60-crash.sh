#!/usr/bin/env bash
# The crash test: tolvex-cli killed with SIGKILL at random moments of swaps,
# restores and re-backups on the sample installs and on a generated one,
# checked after every kill (tests/scripts/crash_test.sh). TOLVEX_CRASH_KILLS
# (default 40) sets the kills per install; by hand, run it with 1000 or more.
# Then overlapping pairs of writing runs on one large install
# (tests/scripts/overlap_test.sh): one run at a time, never a mixed install.
# TOLVEX_OVERLAP_PAIRS (default 30) sets the pairs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages

kills="${TOLVEX_CRASH_KILLS:-40}"
say "Configuring build-faults (ASan, UBSan) and building tolvex-cli"
cmake -S . -B build-faults -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTOLVEX_SANITIZE=ON -DTOLVEX_BUILD_GUI=OFF \
  >/dev/null
cmake --build build-faults --target tolvex-cli tolvex-crash-check \
  tolvex_gen_install

cli=build-faults/cli/tolvex-cli
checker=build-faults/tests/scripts/tolvex-crash-check
generated="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-crash-install.XXXXXX")"
trap 'rm -rf "$generated"' EXIT
# Enough files that a kill often lands mid-write.
build-faults/bench/tolvex-gen-install --objects 200 --ships 30 --units 400 \
  --types 100 "$generated/cfs2"

status=0
for install in examples/cfs2 examples/cfs1 "$generated/cfs2"; do
  say "Crash test on $install: $kills kills"
  bash tests/scripts/crash_test.sh "$cli" "$checker" "$install" "$kills" ||
    status=1
done
pairs="${TOLVEX_OVERLAP_PAIRS:-30}"
# Large enough that two runs overlap: over 3,000 profiles.
build-faults/bench/tolvex-gen-install --objects 2500 --ships 200 --units 400 \
  --types 100 "$generated/large" >/dev/null
say "Overlap test on a generated install: $pairs pairs of writing runs"
bash tests/scripts/overlap_test.sh "$cli" "$checker" "$generated/large" \
  "$pairs" || status=1
exit "$status"
