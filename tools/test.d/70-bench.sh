#!/usr/bin/env bash
# The benchmarks, once, so they cannot rot: the release build's tolvex-cli
# against a plain copy on a small generated install (bench/bench.sh --small),
# and the micro-benchmarks briefly. Timings vary between machines, so no
# target is checked here; the stage fails only when something breaks. The
# full run is a command for people: bench/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages libfltk1.3-dev
need_packages hyperfine time

say "Building the release preset's tolvex-cli, generator and micro-benchmarks"
cmake --preset default -DTOLVEX_BUILD_BENCH=ON >/dev/null
cmake --build --preset default --target tolvex-cli tolvex_gen_install \
  tolvex_ini_bench tolvex_unit_table_bench

say "bench/bench.sh --small"
bench/bench.sh --small --build build/default

say "Micro-benchmarks (brief)"
build/default/bench/tolvex_ini_bench --benchmark_min_time=0.01
build/default/bench/tolvex_unit_table_bench --benchmark_min_time=0.01
