#!/usr/bin/env bash
# Kills tolvex-cli with SIGKILL at random moments of swaps, restores and
# re-backups, again and again on one install, and after every kill checks
# that no game file is damaged (tolvex-crash-check check-killed). After each
# burst of one to three kills it runs the last command again to the end and
# checks that the install is exactly what a clean run leaves, temporaries of
# the killed runs gone.
#
#   crash_test.sh CLI CHECKER INSTALL KILLS [SEED]
#
# INSTALL is a game folder with its work folder "tolvex" (examples/cfs2).
# Prints the figures at the end; status 1 when anything was damaged.
set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 CLI CHECKER INSTALL KILLS [SEED]" >&2
  exit 2
fi
cli="$(realpath "$1")"
checker="$(realpath "$2")"
install="$(realpath "$3")"
wanted="$4"
seed="${5:-$(date +%s)}"
RANDOM=$((seed % 32768))

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvex-crash.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
commands=("swap allied" "swap axis" "restore" "rebackup")

now_us() { echo $(($(date +%s%N) / 1000)); }
random_below() { echo $(((RANDOM * 32768 + RANDOM) % $1)); }

cp -r "$install" "$scratch/pristine"

# What a clean run of each command leaves, and how long it takes.
durations=()
for i in "${!commands[@]}"; do
  ref="$scratch/ref$i"
  cp -r "$scratch/pristine" "$ref"
  "$cli" -C "$ref/tolvex" backup >/dev/null
  start=$(now_us)
  # shellcheck disable=SC2086
  "$cli" -C "$ref/tolvex" ${commands[$i]} >/dev/null
  durations+=($(($(now_us) - start)))
done
echo "seed $seed; clean runs (us): ${durations[*]} for ${commands[*]}"

live="$scratch/live"
cp -r "$scratch/pristine" "$live"
"$cli" -C "$live/tolvex" backup >/dev/null

kills=0 finished=0 damaged=0 reruns=0 bad_reruns=0 left=0 no_state=0
while [ "$kills" -lt "$wanted" ]; do
  burst=$((1 + RANDOM % 3))
  for _ in $(seq "$burst"); do
    i=$((RANDOM % ${#commands[@]}))
    # Anywhere in a run as long as a clean one, start-up included.
    delay=$(random_below $((durations[i] + 1)))
    # shellcheck disable=SC2086
    outcome=$("$checker" kill-after "$delay" "$cli" -C "$live/tolvex" \
      ${commands[$i]})
    if [ "$outcome" = killed ]; then
      kills=$((kills + 1))
    else
      finished=$((finished + 1))
    fi
    if ! report=$("$checker" check-killed "$live" "$scratch/pristine"); then
      count=$(grep -c '^DAMAGE' <<<"$report" || true)
      damaged=$((damaged + count))
      echo "after '${commands[$i]}' killed at ${delay}us:"
      grep '^DAMAGE' <<<"$report"
      cp -r "$live" "$scratch/damaged-$kills" 2>/dev/null || true
    fi
    grep -q 'state=absent' <<<"$report" && no_state=$((no_state + 1))
    t=$(sed -n 's/^temporaries=\([0-9]*\).*/\1/p' <<<"$report")
    left=$((left + ${t:-0}))
  done
  # The last command again, to its end: as a clean run leaves it.
  reruns=$((reruns + 1))
  # shellcheck disable=SC2086
  if ! "$cli" -C "$live/tolvex" ${commands[$i]} >/dev/null 2>&1; then
    echo "rerun of '${commands[$i]}' failed"
    bad_reruns=$((bad_reruns + 1))
  fi
  if ! diff=$("$checker" compare "$live" "$scratch/ref$i"); then
    echo "rerun of '${commands[$i]}' left the install unlike a clean run:"
    echo "$diff"
    bad_reruns=$((bad_reruns + 1))
    damaged=$((damaged + $(wc -l <<<"$diff")))
    rm -rf "$live"
    cp -r "$scratch/ref$i" "$live"
  fi
done

echo "kills: $kills; runs that ended before their kill: $finished"
echo "temporaries seen after kills: $left; kills that left no state file: $no_state"
echo "reruns: $reruns, unlike a clean run or failed: $bad_reruns"
echo "damaged files: $damaged"
[ "$damaged" -eq 0 ] && [ "$bad_reruns" -eq 0 ]
