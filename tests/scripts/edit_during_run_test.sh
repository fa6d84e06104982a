#!/usr/bin/env bash
# An edit saved while a swap goes on is kept: tolvex-cli's swap of a copy of
# INSTALL is held at its first barrier (strace delays its first syncfs or
# fdatasync), a profile the swap replaces is written meanwhile, after the
# swap has read it; once the swap ends, the edit's bytes are in the work
# folder's changed folder, and the profile holds what the swap put there.
#
#   edit_during_run_test.sh CLI INSTALL
#
# Status 0 when the edit was kept, 1 when not, 77 (skipped) without strace.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 CLI INSTALL" >&2
  exit 2
fi
command -v strace >/dev/null || {
  echo "strace is not installed: skipped"
  exit 77
}
cli="$(realpath "$1")"
install="$(realpath "$2")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-edit.XXXXXX")"
runner=
trap '[ -z "$runner" ] || wait "$runner" || true; rm -rf "$scratch"' EXIT

# Which profile an Axis swap replaces: the first that differs afterwards.
cp -r "$install" "$scratch/probe"
"$cli" -C "$scratch/probe/tolvex" backup >/dev/null
"$cli" -C "$scratch/probe/tolvex" swap axis >/dev/null
profile=
while IFS= read -r file; do
  relative="${file#"$scratch/probe/"}"
  if ! cmp -s "$file" "$install/$relative"; then
    profile="$relative"
    break
  fi
done < <(find "$scratch/probe" -path "$scratch/probe/tolvex" -prune -o \
  -iname '*.dp' -type f -print | sort)
[ -n "$profile" ] || {
  echo "the swap replaces no profile of $install"
  exit 1
}

cp -r "$install" "$scratch/game"
"$cli" -C "$scratch/game/tolvex" backup >/dev/null
folder="$(dirname "$scratch/game/$profile")"
# Held 3 s at its first barrier, whichever the file system takes. A
# sanitized build's leak check cannot run under strace.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null -e trace=syncfs,fdatasync \
  -e inject=syncfs:delay_enter=3000000:when=1 \
  -e inject=fdatasync:delay_enter=3000000:when=1 \
  "$cli" -C "$scratch/game/tolvex" swap axis >"$scratch/out" 2>&1 &
runner=$!
# The swap has read the profile once its temporary stands beside it.
for _ in $(seq 100); do
  compgen -G "$folder/~tolvex-*.tmp" >/dev/null && break
  sleep 0.05
done
compgen -G "$folder/~tolvex-*.tmp" >/dev/null || {
  echo "the swap wrote no temporary beside $profile"
  exit 1
}
edited="$(cat "$scratch/game/$profile"; printf '; saved during the swap\r\n')"
printf '%s' "$edited" >"$scratch/game/$profile"
status=0
wait "$runner" || status=$?
runner=
cat "$scratch/out"
[ "$status" -eq 0 ] || {
  echo "the swap failed ($status)"
  exit 1
}
kept="$scratch/game/tolvex/changed/$profile"
if [ ! -f "$kept" ] || [ "$(cat "$kept")" != "$edited" ]; then
  echo "the edit of $profile saved during the swap was not kept in $kept"
  exit 1
fi
if [ "$(cat "$scratch/game/$profile")" = "$edited" ]; then
  echo "$profile was not replaced"
  exit 1
fi
grep -q "saved in the changed folder" "$scratch/out" || {
  echo "the swap did not say it kept a changed profile"
  exit 1
}
echo "edit of $profile saved during the swap: kept in tolvex/changed"
