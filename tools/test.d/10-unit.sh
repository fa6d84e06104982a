#!/usr/bin/env bash
# The library's unit and end-to-end tests, built with -Werror under ASan and
# UBSan, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages libfltk1.3-dev

say "Checking formatting (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

say "Configuring and building the ci preset (-Werror, ASan, UBSan)"
cmake --preset ci
cmake --build --preset ci
say "Running the test suite"
ctest --preset ci -j2
