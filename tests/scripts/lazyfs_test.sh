#!/usr/bin/env bash
# tolvex-cli's files durable on a FUSE file system: a copy of INSTALL on a
# LazyFS mount, which keeps written data until it is fsynced and drops the
# rest on command, as a power cut would. After each of backup, swap axis,
# swap allied, restore and rebackup has reported success, the power is cut
# and what the disk below holds is checked (tolvex-crash-check
# check-killed: every backup copy whole, every live profile its original or
# that stripped, the state file holding its keys; plus no temporaries left
# and the state file present). The next command runs on what the cut left.
# Then cuts inside runs: swap allied, restore and rebackup each killed (by
# strace) as it enters its n-th fdatasync, fsync or rename, for every n, and
# the power cut at once; the disk below must hold what check-killed accepts
# (the originals, or the profiles stripped, the backup whole).
#
#   lazyfs_test.sh CLI CHECKER LAZYFS INSTALL
#
# Prints one line per cut; status 1 when a check fails or the mount fails.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 CLI CHECKER LAZYFS INSTALL" >&2
  exit 2
fi
cli="$(realpath "$1")"
checker="$(realpath "$2")"
lazyfs="$(realpath "$3")"
install="$(realpath "$4")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-lazyfs.XXXXXX")"
root="$scratch/root"
mnt="$scratch/mnt"
fifo="$scratch/faults.fifo"
log="$scratch/lazyfs.log"
mkdir -p "$root" "$mnt"
lazyfs_pid=""

unmount() {
  # LazyFS may abort as it stops; the shell's word on it is no news here.
  exec 4>&2 2>/dev/null
  if grep -q " $mnt fuse" /proc/mounts; then
    fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
  fi
  if [ -n "$lazyfs_pid" ]; then
    wait "$lazyfs_pid" 2>/dev/null || true
    lazyfs_pid=""
  fi
  exec 2>&4 4>&-
}
trap 'unmount; rm -rf "$scratch"' EXIT

cat >"$scratch/lazyfs.toml" <<TOML
[faults]
fifo_path="$fifo"
[cache]
apply_eviction=false
[cache.simple]
custom_size="64mb"
blocks_per_page=1
[filesystem]
log_all_operations=false
logfile=""
TOML

# The pristine install is on the disk below before the mount: durable.
cp -r "$install" "$scratch/pristine"
cp -r "$install" "$root/game"
sync -f "$root"

mount_lazyfs() {
  : >"$log"
  "$lazyfs" "$mnt" --config-path "$scratch/lazyfs.toml" -o allow_other \
    -o modules=subdir -o "subdir=$root" -f >"$log" 2>&1 &
  lazyfs_pid=$!
  for _ in $(seq 600); do
    grep -q " $mnt fuse" /proc/mounts && grep -q "waiting for fault" "$log" &&
      return 0
    if ! kill -0 "$lazyfs_pid" 2>/dev/null; then
      echo "LazyFS did not mount $mnt:"
      cat "$log"
      return 1
    fi
    sleep 0.1
  done
  echo "LazyFS did not mount $mnt within 60 s:"
  cat "$log"
  return 1
}
mount_lazyfs || exit 1
echo "mounted: $(stat -f -c '%T (f_type %t)' "$mnt")"

# Drops what was not synced, and waits until LazyFS says so.
cut_power() {
  local before
  before=$(grep -c "cache is cleared" "$log" || true)
  echo "lazyfs::clear-cache" >"$fifo"
  for _ in $(seq 100); do
    [ "$(grep -c "cache is cleared" "$log" || true)" -gt "$before" ] && return 0
    sleep 0.05
  done
  echo "LazyFS did not clear its cache"
  return 1
}

status=0
losses=0
# Checks what the cut left on the disk below; on damage prints WHAT and the
# report, adds to the losses and fails. The report is left in $report.
check_cut() {
  if report=$("$checker" check-killed "$root/game" "$scratch/pristine"); then
    return 0
  fi
  echo "$1"
  echo "$report"
  losses=$((losses + $(grep -c '^DAMAGE' <<<"$report" || true)))
  status=1
  return 1
}
for command in backup "swap axis" "swap allied" restore rebackup; do
  printf '%-12s ' "$command:"
  # shellcheck disable=SC2086
  if ! "$cli" -C "$mnt/game/tolvex" $command >"$scratch/out" 2>&1; then
    echo "failed before the cut:"
    cat "$scratch/out"
    status=1
    continue
  fi
  cut_power || { status=1; break; }
  check_cut "damaged by the cut:" || continue
  copies=$(find "$root/game/tolvex/backups" -type f ! -name '~tolvex-*' | wc -l)
  if [ "$report" != "temporaries=0 state=present" ]; then
    echo "after the cut: $report (expected no temporaries and a state file)"
    status=1
    continue
  fi
  echo "cut after success: whole ($copies backup copies, $report)"
done
echo "cut points after commands: 5, losses: $losses"
losses=0
unmount

# The game as the command finds it: backed up, and swapped to the Axis for
# a restore or a re-backup, so that it writes; on the disk below, durable.
prepare() {
  rm -rf "$root/game"
  cp -r "$install" "$root/game"
  "$cli" -C "$root/game/tolvex" backup >/dev/null
  [ "$1" = "swap allied" ] || "$cli" -C "$root/game/tolvex" swap axis >/dev/null
  sync -f "$root"
}
points=0
for command in "swap allied" restore rebackup; do
  prepare "$command"
  mount_lazyfs || exit 1
  # shellcheck disable=SC2086
  strace -f -qq -o "$scratch/calls" -e trace=fdatasync,fsync,rename \
    "$cli" -C "$mnt/game/tolvex" $command >/dev/null
  unmount
  for call in fdatasync fsync rename; do
    count=$(grep -c "^[0-9]* *$call(" "$scratch/calls" || true)
    for n in $(seq "$count"); do
      prepare "$command"
      mount_lazyfs || exit 1
      # The shell's own "Killed" is no news here.
      exec 4>&2 2>/dev/null
      # shellcheck disable=SC2086
      strace -f -qq -o /dev/null -e trace=$call \
        -e inject=$call:signal=KILL:when=$n \
        "$cli" -C "$mnt/game/tolvex" $command >/dev/null 2>&1 || true
      exec 2>&4 4>&-
      cut_power || exit 1
      unmount
      points=$((points + 1))
      check_cut "$command, cut at $call $n: damaged" || true
    done
    printf '%-12s cut at each of %2s %-9s: checked\n' "$command" "$count" "$call"
  done
done
echo "cut points inside runs: $points, losses: $losses"
exit $status
