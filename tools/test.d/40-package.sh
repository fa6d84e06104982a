#!/usr/bin/env bash
# The Debian package: builds the release programs in a build folder of its
# own, runs cpack, and checks the package (tests/package/package_test.sh):
# its fields and files, and the programs run from a scratch root.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies;
# desktop-file-validate checks the menu entry.
need_build_packages libfltk1.3-dev dpkg-dev desktop-file-utils man-db

# Optimised as the default preset builds (-O2; cpack strips the symbols):
# GCC 12 at -O3 takes std::string's operator+ in the INI engine for an
# overlapping copy (-Wrestrict), a false alarm that -Werror would stop on.
build=build/package
say "Configuring and building the release programs ($build)"
# The package preset, as the README has players build it.
cmake --preset package -DTOLVEX_WERROR=ON >/dev/null
cmake --build --preset package

say "Making the package (cpack)"
rm -f "$build"/tolvex_*.deb
(cd "$build" && cpack)
deb=$(ls "$build"/tolvex_*.deb)

say "Checking $deb"
bash tests/package/package_test.sh "$deb" "$build/CPackConfig.cmake" \
  "$build/package_test"
