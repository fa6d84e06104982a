#!/usr/bin/env bash
# A short fuzz of every parser with clang's libFuzzer: the INI reader and
# writer, the mission's unit table and the ship configuration. Each target
# starts from our seed corpus (fuzz/corpus/<target>, never written to) and
# runs for TOLVEX_FUZZ_SECONDS (default 20). A finding fails the stage and
# leaves the input in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages clang libclang-rt-dev

seconds="${TOLVEX_FUZZ_SECONDS:-20}"
say "Configuring build-fuzz with clang++ (libFuzzer, ASan, UBSan)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_BUILD_FUZZ=ON \
  -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_GUI=OFF >/dev/null
cmake --build build-fuzz --target ini_reader_fuzz ini_writer_fuzz \
  unit_table_fuzz ship_config_fuzz

findings="$PWD/build-fuzz/findings"
mkdir -p "$findings"
status=0
for target in ini_reader ini_writer unit_table ship_config; do
  work="$PWD/build-fuzz/corpus/$target"
  mkdir -p "$work"
  say "Fuzzing $target for ${seconds}s"
  if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "$work" "$PWD/fuzz/corpus/$target" 2>"build-fuzz/$target.log"; then
    tail -n 40 "build-fuzz/$target.log"
    say "$target: finding kept in $findings"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log" || true
done
exit "$status"
