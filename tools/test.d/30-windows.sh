#!/usr/bin/env bash
# The Windows programs: cross-built with MinGW-w64 (mingw preset, warnings
# as errors), the whole test suite run under Wine through ctest, tolvex.exe
# driven in a real window on Xvfb (screenshots in build-mingw/screenshots),
# and the release zip. Installs MinGW-w64, Wine, Xvfb, xdotool and
# ImageMagick itself; the Wine prefix is the build folder's own.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
need_build_packages googletest g++-mingw-w64-x86-64-posix mingw-w64-tools \
  wine wine64 xvfb xdotool imagemagick

started=$SECONDS
elapsed() { echo "($((SECONDS - started)) s so far)"; }

say "Configuring and building the mingw preset $(elapsed)"
cmake --preset mingw
cmake --build --preset mingw
cmake --build --preset mingw --target windows-zip

# Made once per build folder; every test program then starts at once.
prefix="$PWD/build-mingw/wineprefix"
if [ ! -f "$prefix/.tolvex-ready" ]; then
  say "Preparing the Wine prefix $prefix $(elapsed)"
fi
cmake/wine-emulator.sh "$prefix" cmd /c exit 0

say "Running the test suite under Wine, the window test included $(elapsed)"
ctest --preset mingw -j2

say "Release archive $(elapsed)"
zip=$(ls build-mingw/ui/win32/tolvex-*-windows-x64.zip)
ls -l "$zip"
# The programs and their README; never the made-up id list of the examples.
contents=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
if [ "$contents" != "README-windows.txt tolvex-cli.exe tolvex.exe " ]; then
  say "The archive holds: $contents"
  exit 1
fi
say "Screenshots of the window: build-mingw/screenshots $(elapsed)"
ls build-mingw/screenshots
