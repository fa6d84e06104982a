#!/usr/bin/env bash
# tolvex-cli's files durable, seen from its system calls: a backup, a swap, a
# restore and a re-backup of a copy of INSTALL, each run under strace and
# checked by trace_check.py (temporaries flushed before their renames, the
# backup durable before the state file records it, the last state write
# durable before the end). Then runs killed by strace at their first and at
# their second barrier: no game file damaged (tolvex-crash-check
# check-killed), and the next start sweeps what they left.
#
#   trace_test.sh CLI CHECKER INSTALL
#
# Prints each run's figures; status 1 when a check fails.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 CLI CHECKER INSTALL" >&2
  exit 2
fi
cli="$(realpath "$1")"
checker="$(realpath "$2")"
install="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-trace.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
calls=openat,open,creat,write,pwrite64,writev,close,rename,renameat
calls+=,renameat2,fsync,fdatasync,syncfs,sync,sync_file_range,unlink,unlinkat

status=0
python3 "$here/trace_check.py" --self-test || status=1

cp -r "$install" "$scratch/pristine"
cp -r "$install" "$scratch/game"
for command in backup "swap axis" restore rebackup; do
  trace="$scratch/trace.${command// /-}"
  # shellcheck disable=SC2086
  strace -f -y -qq -o "$trace" -e trace="$calls" \
    "$cli" -C "$scratch/game/tolvex" $command >/dev/null
  flag=()
  case "$command" in backup | rebackup) flag=(--backup) ;; esac
  printf '%-10s ' "$command:"
  if ! python3 "$here/trace_check.py" "${flag[@]}" "$trace"; then
    status=1
  fi
done

# Killed at a barrier: at the first, every temporary written and none in
# place; at the second, every one in place and the renames not yet durable.
for barrier in 1 2; do
  for command in "swap allied" restore rebackup; do
    rm -rf "$scratch/game"
    cp -r "$install" "$scratch/game"
    "$cli" -C "$scratch/game/tolvex" backup >/dev/null
    # A restore and a re-backup find the Axis swapped, so that they write.
    [ "$command" = "swap allied" ] ||
      "$cli" -C "$scratch/game/tolvex" swap axis >/dev/null
    # The shell's own "Killed" is no news here.
    exec 4>&2 2>/dev/null
    # shellcheck disable=SC2086
    strace -f -qq -o /dev/null -e trace=syncfs \
      -e inject=syncfs:signal=KILL:when=$barrier \
      "$cli" -C "$scratch/game/tolvex" $command >/dev/null || true
    exec 2>&4 4>&-
    left=$(find "$scratch/game" -name '~tolvex-*.tmp' | wc -l)
    printf '%-12s killed at barrier %s: %s temporaries left; ' \
      "$command" "$barrier" "$left"
    if ! report=$("$checker" check-killed "$scratch/game" "$scratch/pristine"); then
      echo "damaged:"
      echo "$report"
      status=1
      continue
    fi
    if [ "$barrier" = 1 ] && [ "$left" -eq 0 ]; then
      echo "the run was not killed at its barrier"
      status=1
      continue
    fi
    "$cli" -C "$scratch/game/tolvex" backup >/dev/null
    left=$(find "$scratch/game" -name '~tolvex-*.tmp' | wc -l)
    echo "after the next start: $left"
    [ "$left" -eq 0 ] || status=1
  done
done
exit "$status"
