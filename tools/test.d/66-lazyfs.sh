#!/usr/bin/env bash
# Durability on a FUSE file system: LazyFS (a FUSE file system that keeps
# written data until it is fsynced and drops the rest on command) built into
# build/lazyfs, a copy of the CFS2 sample mounted on it, and the release
# build's tolvex-cli run through backup, swap axis, swap allied, restore and
# rebackup with a power cut after each, then swap allied, restore and
# rebackup cut at each of their flushes and renames
# (tests/scripts/lazyfs_test.sh).
# LazyFS's sources come from TOLVEX_LAZYFS_SOURCE (default
# ../shared/third_party/lazyfs beside the checkout). Skipped, and said so,
# where the machine has no /dev/fuse or the sources are not there.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/common.sh

if [ ! -e /dev/fuse ]; then
  say "Skipped: this machine has no /dev/fuse, so no FUSE file system can be mounted"
  exit 0
fi
need_build_packages libfltk1.3-dev strace libfuse3-dev fuse3 \
  libtoml11-dev libspdlog-dev

source_dir="${TOLVEX_LAZYFS_SOURCE:-../shared/third_party/lazyfs}"
if [ ! -f "$source_dir/build.sh" ]; then
  # A checkout without the shared third-party folder beside it: said loudly,
  # not taken for a failure of tolvex.
  say "Skipped: no LazyFS sources at $source_dir (set TOLVEX_LAZYFS_SOURCE to the lazyfs folder)"
  exit 0
fi
say "Building LazyFS into build/lazyfs"
lazyfs=$(bash "$source_dir/build.sh" "$PWD/build/lazyfs")

say "Building the release preset's tolvex-cli and tolvex-crash-check"
cmake --preset default >/dev/null
cmake --build --preset default --target tolvex-cli tolvex-crash-check

say "Power cuts on LazyFS after each command and inside runs"
bash tests/scripts/lazyfs_test.sh build/default/cli/tolvex-cli \
  build/default/tests/scripts/tolvex-crash-check "$lazyfs" examples/cfs2
