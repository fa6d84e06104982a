#!/usr/bin/env bash
# The Linux window under Xvfb: installs the X tools, builds the ci preset's
# window program and drives it like a player (tests/gui/window_test.sh).
# Screenshots land in build/ci/tests/gui/window_test.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh
# xwininfo and xprop come with x11-utils; import with imagemagick.
need_build_packages libfltk1.3-dev xvfb xauth xdotool x11-utils imagemagick

say "Building the window program (ci preset)"
cmake --preset ci >/dev/null
cmake --build --preset ci --target tolvex

say "Driving the window under Xvfb"
status=0
bash tests/gui/window_test.sh build/ci/ui/fltk/tolvex . \
  build/ci/tests/gui/window_test || status=$?
# Here the tools were just installed: a skip is a failure.
if [ "$status" -ne 0 ]; then
  say "Window test failed (status $status)"
  exit 1
fi
say "Screenshots: build/ci/tests/gui/window_test/*.png"
