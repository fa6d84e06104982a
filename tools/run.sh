#!/usr/bin/env bash
# Builds tolvex and runs its main job on a scratch copy of the bundled sample
# CFS2 install (examples/cfs2): the first start's backup, then a swap that
# makes the Axis side friendly, then the state of the install. With a display
# it then opens the window in the same place. Installs what it needs on
# Debian (run as root or with sudo); safe to run twice.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/common.sh
need_build_packages libfltk1.3-dev

say "Building (release preset)"
cmake --preset default >/dev/null
cmake --build --preset default --target tolvex-cli tolvex

scratch="$PWD/out/sample-install"
say "Copying the sample install to $scratch"
rm -rf "$scratch"
mkdir -p "$(dirname "$scratch")"
cp -r examples/cfs2 "$scratch"

cli="$PWD/build/default/cli/tolvex-cli"
work="$scratch/tolvex"
say "tolvex-cli -C $work backup"
"$cli" -C "$work" backup
say "tolvex-cli -C $work preview axis"
"$cli" -C "$work" preview axis
say "tolvex-cli -C $work swap axis"
"$cli" -C "$work" swap axis
say "tolvex-cli -C $work status"
"$cli" -C "$work" status

if [ -n "${DISPLAY:-}" ] && [ -x build/default/ui/fltk/tolvex ]; then
  say "Opening the window in $work (close it with Quit)"
  (cd "$work" && "$OLDPWD/build/default/ui/fltk/tolvex")
else
  say "No display: to see the window, run under Xvfb:"
  echo "  Xvfb :99 & DISPLAY=:99 bash tools/run.sh"
fi
