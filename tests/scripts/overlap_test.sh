#!/usr/bin/env bash
# Two writing runs of tolvex-cli at once on one install, again and again:
# the second starts a random moment after the first, within the time a
# clean run takes. One run at a time holds the install, so either they did
# not overlap (both succeed, one after the other) or the loser exits 1 with
# the message and writes nothing: the install is then exactly what the
# winner alone leaves. Never two successes on a mixed install.
#
#   overlap_test.sh CLI CHECKER INSTALL PAIRS [SEED]
#
# INSTALL is a game folder with its work folder "tolvex"; CHECKER is
# tolvex-crash-check (its "compare"). Prints the figures; status 1 on any
# fault.
set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 CLI CHECKER INSTALL PAIRS [SEED]" >&2
  exit 2
fi
cli="$(realpath "$1")"
checker="$(realpath "$2")"
install="$(realpath "$3")"
wanted="$4"
seed="${5:-$(date +%s)}"
RANDOM=$((seed % 32768))

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-overlap.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
busy="Another tolvex run is working on this game"
# First and second run of each kind of pair.
firsts=("swap axis" "swap allied")
seconds=("restore" "swap axis")

now_us() { echo $(($(date +%s%N) / 1000)); }
random_below() { echo $(((RANDOM * 32768 + RANDOM) % $1)); }

cp -r "$install" "$scratch/base"
"$cli" -C "$scratch/base/tolvex" backup >/dev/null

# What each run alone leaves, and each order of the two: a ref per outcome.
reference() { # NAME COMMAND...
  local name="$1"
  shift
  cp -r "$scratch/base" "$scratch/$name"
  local command
  for command in "$@"; do
    # shellcheck disable=SC2086
    "$cli" -q -C "$scratch/$name/tolvex" $command
  done
}
durations=()
for k in "${!firsts[@]}"; do
  reference "first$k" "${firsts[$k]}"
  reference "second$k" "${seconds[$k]}"
  reference "both$k" "${firsts[$k]}" "${seconds[$k]}"
  reference "reversed$k" "${seconds[$k]}" "${firsts[$k]}"
  cp -r "$scratch/base" "$scratch/timed"
  start=$(now_us)
  # shellcheck disable=SC2086
  "$cli" -q -C "$scratch/timed/tolvex" ${firsts[$k]}
  durations+=($(($(now_us) - start)))
  rm -rf "$scratch/timed"
done
echo "seed $seed; clean first runs (us): ${durations[*]}"

same_as() { "$checker" compare "$live" "$scratch/$1" >/dev/null; }
fault() {
  faults=$((faults + 1))
  echo "$what: $*"
}

pairs=0 overlapped=0 sequential=0 both_ok_mixed=0 faults=0
live="$scratch/live"
while [ "$pairs" -lt "$wanted" ]; do
  k=$((RANDOM % ${#firsts[@]}))
  rm -rf "$live"
  cp -r "$scratch/base" "$live"
  delay=$(random_below $((durations[k] + 1)))
  # shellcheck disable=SC2086
  "$cli" -C "$live/tolvex" ${firsts[$k]} >"$scratch/out1" 2>"$scratch/err1" &
  first=$!
  sleep "$(printf '0.%06d' "$delay")"
  set +e
  # shellcheck disable=SC2086
  "$cli" -C "$live/tolvex" ${seconds[$k]} >"$scratch/out2" 2>"$scratch/err2"
  b=$?
  wait "$first"
  a=$?
  set -e
  pairs=$((pairs + 1))
  what="pair $pairs ('${firsts[$k]}' then '${seconds[$k]}' after ${delay}us)"
  if [ "$a" -eq 0 ] && [ "$b" -eq 0 ]; then
    sequential=$((sequential + 1))
    if ! same_as "both$k" && ! same_as "reversed$k"; then
      both_ok_mixed=$((both_ok_mixed + 1))
      fault "both succeeded, and the install is neither order's"
    fi
  elif [ "$a" -eq 0 ] && [ "$b" -eq 1 ]; then
    overlapped=$((overlapped + 1))
    grep -q "$busy" "$scratch/err2" ||
      fault "the second failed otherwise: $(cat "$scratch/err2")"
    same_as "first$k" || fault "the second run wrote: unlike the first alone"
  elif [ "$a" -eq 1 ] && [ "$b" -eq 0 ]; then
    overlapped=$((overlapped + 1))
    grep -q "$busy" "$scratch/err1" ||
      fault "the first failed otherwise: $(cat "$scratch/err1")"
    same_as "second$k" || fault "the first run wrote: unlike the second alone"
  else
    fault "exit statuses $a and $b: $(cat "$scratch/err1" "$scratch/err2")"
  fi
  if "$cli" -C "$live/tolvex" status 2>&1 | grep -q Mismatch; then
    fault "status finds a mixed install"
  fi
done

echo "pairs tried: $pairs; overlapped (one refused): $overlapped;" \
  "one after the other (both succeeded): $sequential"
echo "both succeeded on a mixed install: $both_ok_mixed; faults: $faults"
[ "$faults" -eq 0 ]
