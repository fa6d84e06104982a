#!/usr/bin/env bash
# Times tolvex-cli's backup, swap and restore on one generated install
# against copies of the same files made durable as tolvex's writes are (cp -r,
# then sync -f on the copy), all in one hyperfine run, side by side; measures
# the peak memory of each (/usr/bin/time); counts a swap's and a backup's
# flush calls and the time in them (strace); and prints the table of ratios of
# medians against their bars. Installs hyperfine, time and strace on Debian
# when they are missing.
#
#   bench/bench.sh [--small] [--runs N] [--build DIR] [--dir DIR] [--keep]
#                  [--in-cache] [--check] [--wine DIR]
#
#   --small     a tenth of the default install, for CI (figures are rough)
#   --runs N    timed runs per command (default 10, 3 with --small)
#   --build DIR the build folder holding cli/tolvex-cli and
#               bench/tolvex-gen-install (default build/default)
#   --dir DIR   where to generate the install (default a fresh folder under
#               ${TMPDIR:-/tmp}); the copies are made beside it
#   --keep      keep the generated files
#   --in-cache  leave each run's starting copy in the page cache, unwritten;
#               by default it is written out first (sync), as a player's
#               files are on disk: tolvex-cli's barriers would otherwise
#               write out the whole copy the preparation left behind
#   --check     exit 1 when a bar is missed (timings vary between machines
#               and with the load: for a person's run, not for CI)
#   --wine DIR  also time DIR/cli/tolvex-cli.exe (the mingw preset's build
#               folder, build-mingw) under Wine, in the prefix DIR/wineprefix,
#               against xcopy of the same files run under Wine as well
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/common.sh
source tools/lib/common.sh

small=0 runs="" build=build/default dir="" keep=0 check=0 on_disk=1 wine=""
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1 ;;
    --runs) runs="$2"; shift ;;
    --build) build="$2"; shift ;;
    --dir) dir="$2"; shift ;;
    --keep) keep=1 ;;
    --in-cache) on_disk=0 ;;
    --check) check=1 ;;
    --wine) wine="$2"; shift ;;
    -h | --help) sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$runs" ] || runs=$([ "$small" = 1 ] && echo 3 || echo 10)

need_packages hyperfine time strace

cli=$(realpath "$build/cli/tolvex-cli")
gen=$(realpath "$build/bench/tolvex-gen-install")
for program in "$cli" "$gen"; do
  [ -x "$program" ] || { echo "bench.sh: $program is missing; build first" >&2; exit 1; }
done

if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-bench.XXXXXX")
else
  mkdir -p "$dir"
  dir=$(realpath "$dir")
fi
cleanup() { [ "$keep" = 1 ] || rm -rf "$dir"; }
trap cleanup EXIT

# ---- The install in its three states ---------------------------------------
# fresh: as generated; backed: after a backup; swapped: after "swap axis".
# Every timed run starts from a copy of one of them, made by --prepare.

say "Generating the install in $dir"
scale=()
[ "$small" = 1 ] && scale=(--scale 0.1)
summary=$("$gen" --seed 1 "${scale[@]}" "$dir/fresh")
echo "$summary"
cp -a "$dir/fresh" "$dir/backed"
"$cli" -C "$dir/backed/tolvex" backup >/dev/null
cp -a "$dir/backed" "$dir/swapped"
"$cli" -C "$dir/swapped/tolvex" swap axis >/dev/null
# The backed-up install with every live profile changed since (a comment
# line added), so that no profile put back is already as it would be
# written: the program leaves those untouched, and this row times it keeping
# and writing them all.
edit_profiles() { # FOLDER
  find "$1/objects_dp" "$1/ships" -name '*.dp' -exec sh -c \
    'for f; do printf ";edited\r\n" >>"$f"; done' sh {} +
}
cp -a "$dir/backed" "$dir/backed-edited"
edit_profiles "$dir/backed-edited"

cat >"$dir/reset" <<EOF
#!/bin/sh
# reset STATE: the install to time becomes a copy of STATE; reset copy:
# the plain copy gets an empty folder to copy into; reset over: a folder
# holding a copy of the backup tree already, to copy over.
set -e
rm -rf "$dir/game" "$dir/copy"
case "\$1" in
  copy) mkdir "$dir/copy" ;;
  over) mkdir "$dir/copy"; cp -a "$dir/backed/tolvex/backups" "$dir/copy" ;;
  *) cp -a "$dir/\$1" "$dir/game" ;;
esac
$([ "$on_disk" = 1 ] && echo sync)
EOF
chmod +x "$dir/reset"

# ---- Times -----------------------------------------------------------------

say "Timing ($runs runs each, after one warm-up)"
work="$dir/game/tolvex"
tree="$dir/backed/tolvex/backups"
# The baselines: what the operation reads or writes, copied with cp -r and
# made durable (sync -f on the copy), as tolvex makes its own writes. The
# edited swap keeps a copy of each profile it replaces, so its baseline
# copies the backup tree over a copy of it and once more aside.
hyperfine --style basic -N --warmup 1 --runs "$runs" \
  --export-csv "$dir/times.csv" \
  -n "cp -r objects_dp ships && sync -f" -p "$dir/reset copy" \
  "sh -c 'cp -r $dir/fresh/objects_dp $dir/fresh/ships $dir/copy && sync -f $dir/copy'" \
  -n "backup" -p "$dir/reset fresh" "$cli -C $work backup" \
  -n "cp -r backups && sync -f" -p "$dir/reset copy" \
  "sh -c 'cp -r $tree $dir/copy && sync -f $dir/copy'" \
  -n "swap axis" -p "$dir/reset backed" "$cli -C $work swap axis" \
  -n "restore" -p "$dir/reset swapped" "$cli -C $work restore" \
  -n "cp -r backups over + aside && sync -f" -p "$dir/reset over" \
  "sh -c 'cp -r $tree $dir/copy && cp -r $tree $dir/copy/aside && sync -f $dir/copy'" \
  -n "swap axis (edited)" -p "$dir/reset backed-edited" \
  "$cli -C $work swap axis"

# ---- Under Wine ------------------------------------------------------------
# The Windows build run under Wine, against xcopy run under Wine too: each
# pays Wine's start alike. One wineserver serves every run.

if [ -n "$wine" ]; then
  exe=$(realpath "$wine/cli/tolvex-cli.exe")
  [ -f "$exe" ] || { echo "bench.sh: $exe is missing; build the mingw preset first" >&2; exit 1; }
  prefix="$(realpath "$wine")/wineprefix"
  emulator=$(realpath cmake/wine-emulator.sh)
  win() { echo "'Z:${1//\//\\}'"; } # a Unix path as Wine names it, quoted
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$emulator" "$prefix" >"$dir/wine-run"
  chmod +x "$dir/wine-run"
  # Kept running between runs; one already running serves as well.
  WINEPREFIX="$prefix" wineserver -p 600 2>/dev/null || true
  "$dir/wine-run" cmd /c exit 0
  xcopy="xcopy /E /I /Q /Y"
  say "Timing tolvex-cli.exe under Wine ($runs runs each, after one warm-up)"
  hyperfine --style basic -N --warmup 1 --runs "$runs" \
    --export-csv "$dir/wine.csv" \
    -n "wine: xcopy objects_dp ships" -p "$dir/reset copy" \
    "$dir/wine-run cmd /c $xcopy $(win "$dir/fresh/objects_dp") $(win "$dir/copy/objects_dp") && $xcopy $(win "$dir/fresh/ships") $(win "$dir/copy/ships")" \
    -n "wine: backup" -p "$dir/reset fresh" \
    "$dir/wine-run $exe -C $(win "$work") backup" \
    -n "wine: xcopy backups" -p "$dir/reset copy" \
    "$dir/wine-run cmd /c $xcopy $(win "$tree") $(win "$dir/copy/backups")" \
    -n "wine: swap axis" -p "$dir/reset backed" \
    "$dir/wine-run $exe -C $(win "$work") swap axis" \
    -n "wine: restore" -p "$dir/reset swapped" \
    "$dir/wine-run $exe -C $(win "$work") restore"
  tail -n +2 "$dir/wine.csv" >>"$dir/times.csv"
  WINEPREFIX="$prefix" wineserver -k || true
fi

# ---- Peak memory -----------------------------------------------------------

say "Peak resident memory"
peak() { # STATE COMMAND... -> kilobytes
  local state=$1
  shift
  "$dir/reset" "$state"
  /usr/bin/time -f %M -o "$dir/rss" "$cli" -C "$work" "$@" >/dev/null
  cat "$dir/rss"
}
rss_backup=$(peak fresh backup)
rss_swap=$(peak backed swap axis)
rss_restore=$(peak swapped restore)

# ---- Flushes ---------------------------------------------------------------

say "Flush calls of a swap, and the time spent in them (strace -T)"
flushes() { # STATE COMMAND... -> "calls milliseconds"
  local state=$1
  shift
  "$dir/reset" "$state"
  strace -f -qq --seccomp-bpf -T -o "$dir/flushes" \
    -e trace=fsync,fdatasync,syncfs,sync,sync_file_range \
    "$cli" -C "$work" "$@" >/dev/null
  awk -F"<" '/= 0 </ { n++; s += $NF } END { printf "%d %.1f\n", n, s * 1000 }' \
    "$dir/flushes"
}
read -r flush_swap flush_swap_ms < <(flushes backed swap axis)
read -r flush_edited flush_edited_ms < <(flushes backed-edited swap axis)
read -r flush_backup flush_backup_ms < <(flushes fresh backup)

# ---- Report ----------------------------------------------------------------

median() { # NAME -> milliseconds
  awk -F, -v name="$1" '$1 == name { printf "%.1f", $4 * 1000 }' \
    "$dir/times.csv"
}
cpu() { # NAME -> mean user + system milliseconds
  awk -F, -v name="$1" '$1 == name { printf "%.1f", ($5 + $6) * 1000 }' \
    "$dir/times.csv"
}
missed=0
row() { # OPERATION BASELINE BAR
  local line
  line=$(awk -v op="$1" -v name="$2" -v bar="$3" \
    -v a="$(median "$1")" -v b="$(median "$2")" \
    -v ca="$(cpu "$1")" -v cb="$(cpu "$2")" 'BEGIN {
    ratio = a / b
    # Under Wine most of the work is the wineserver'"'"'s, which no run counts.
    cpu = op ~ /^wine:/ ? "    -" : sprintf("%5.2fx", ca / cb)
    printf "%-19s %9.1f ms  %-38s %9.1f ms  %5.2fx  <= %.1fx %-6s  %s",
      op, a, name, b, ratio, bar, (ratio <= bar ? "met" : "MISSED"), cpu
  }')
  echo "$line"
  case "$line" in *MISSED*) missed=1 ;; esac
}
memory() { # OPERATION KILOBYTES
  local line
  line=$(awk -v op="$1" -v kb="$2" 'BEGIN {
    printf "%-19s %9.1f MB  %-38s %12s  %6s  <= 16 MB %-6s", op, kb / 1024,
      "", "", "", (kb / 1024 <= 16 ? "met" : "MISSED")
  }')
  echo "$line"
  case "$line" in *MISSED*) missed=1 ;; esac
}

say "Results: medians of $runs runs, one hyperfine run side by side"
echo "$summary"
printf '%-19s %12s  %-38s %12s  %6s  %-13s  %6s\n' \
  operation tolvex-cli "durable baseline" time ratio bar "cpu"
row "swap axis" "cp -r backups && sync -f" 1.0
row restore "cp -r backups && sync -f" 1.0
row "swap axis (edited)" "cp -r backups over + aside && sync -f" 1.2
row backup "cp -r objects_dp ships && sync -f" 1.2
if [ -n "$wine" ]; then
  row "wine: swap axis" "wine: xcopy backups" 1.0
  row "wine: restore" "wine: xcopy backups" 1.0
  row "wine: backup" "wine: xcopy objects_dp ships" 1.5
fi
memory "peak RSS, backup" "$rss_backup"
memory "peak RSS, swap" "$rss_swap"
memory "peak RSS, restore" "$rss_restore"
echo "(edited: every live profile changed since the backup, so that each one"
echo " is kept and written; its baseline copies the backup tree over a copy of"
echo " it and once more into a fresh folder beside it)"
echo "flush calls: swap $flush_swap ($flush_swap_ms ms in them)," \
  "swap (edited) $flush_edited ($flush_edited_ms ms)," \
  "backup $flush_backup ($flush_backup_ms ms)"
echo "(starting files $([ "$on_disk" = 1 ] && echo "on disk" || echo "in the page cache, unwritten");" \
  "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "(time: wall-clock medians, which the bars apply to; cpu: the ratio of"
echo " mean user + system time, steadier on a busy machine)"

if [ "$check" = 1 ] && [ "$missed" = 1 ]; then
  echo "bench.sh: a bar was missed" >&2
  exit 1
fi
