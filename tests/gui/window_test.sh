#!/usr/bin/env bash
# The Linux window under Xvfb, driven like a player would drive it: the
# backup notice before the window, a Swap to the Axis side, About through F1,
# Quit; then a start outside a game folder, which must never show the window.
# Screenshots go to the output folder.
# Usage: window_test.sh TOLVEX_PROGRAM SOURCE_DIR OUTPUT_DIR
# Exit 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or import).
set -uo pipefail

program=$(realpath "$1")
source_dir=$(realpath "$2")
out=$3
main_title='Tolvex for CFS1/CFS2'
# Under LeakSanitizer: the font and X libraries' own leaks are not ours.
here=$(dirname "$(realpath "$0")")
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in Xvfb xdotool xwininfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# A display of our own, on a free number that Xvfb picks itself.
exec 3<> >(:)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <&3 || true
if [ -z "$display" ]; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi
export DISPLAY=":$display"
echo "Xvfb on $DISPLAY"

# The id of the visible window titled exactly $1, waiting up to 20 s (or
# $2 tries of 0.2 s).
wait_window() {
  local id
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Gives the window the keyboard and types the keys into it.
keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null
  xdotool key "$@"
}
# Presses the key $2 in the window $1 until a window titled $3 appears (a
# key sent while a window is settling can be lost); prints its id.
press_for() {
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086 # $2 may hold several keys
    keys "$1" $2
    wait_window "$3" 15 && return 0
  done
  return 1
}
# Closes the window $1 with the key $2; a key sent while the window is still
# settling can be lost, so it is sent again until the window is gone.
dismiss() {
  for _ in 1 2 3 4 5; do
    keys "$1" "$2"
    for _ in $(seq 10); do
      xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" ||
        return 0
      sleep 0.2
    done
  done
  fail "window $1 did not close on $2"
}
shot() {
  sleep 0.3
  import -window root "$out/$1.png"
  echo "screenshot $out/$1.png"
}
# Waits up to 20 s for the program to end; its exit status.
wait_exit() {
  for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      local status=$?
      app_pid=""
      return $status
    fi
    sleep 0.2
  done
  return 124
}

# ---- A sample CFS2 install -------------------------------------------------

install="$out/install"
cp -r "$source_dir/examples/cfs2" "$install"
(cd "$install/tolvex" && exec "$program") >"$out/tolvex.log" 2>&1 &
app_pid=$!

if notice=$(wait_window FYI); then
  visible "$main_title" && fail "the window is shown before the backup notice"
  shot 1-backup-notice
  dismiss "$notice" Return
else
  fail "no backup notice at the first start"
fi
[ -f "$install/tolvex/tolvex.ini" ] || fail "no state file after the first start"

if main=$(wait_window "$main_title"); then
  shot 2-window
  size=$(xwininfo -id "$main" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  # 180 x 85 dialog units.
  [ "$size" = "270x138" ] || fail "window is $size, not 270x138"
  if command -v xprop >/dev/null; then
    icons=$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ "$icons" = "Icon (32 x 32) Icon (16 x 16) " ] || fail "window icons: '$icons'"
  fi

  # Tab order Swap, Quit, Re-backup (radio buttons take no focus): two tabs
  # from Swap reach Re-backup, which Space presses. A re-backup rewrites the
  # state file from scratch, without the section a Swap would add.
  if notice=$(press_for "$main" "Tab Tab space" FYI); then
    dismiss "$notice" Return
  else
    fail "Tab, Tab, Space pressed nothing"
  fi
  grep -q STRIPPED_DPS "$install/tolvex/tolvex.ini" &&
    fail "Tab, Tab, Space did not reach Re-backup"

  # About through F1.
  if about=$(press_for "$main" F1 "About tolvex"); then
    shot 3-about
    dismiss "$about" Escape
  else
    fail "F1 opened no About box"
  fi

  # Axis (16, 36 dialog units: 24, 58 pixels), then Enter presses Swap.
  xdotool mousemove --window "$main" 32 66 click 1
  if notice=$(press_for "$main" Return FYI); then
    shot 4-swap-notice
    dismiss "$notice" Return
    shot 5-after-swap
  else
    fail "no message after Swap"
  fi
  grep -q 'LAST_SAVE=2' "$install/tolvex/tolvex.ini" ||
    fail "the state file does not record the Axis swap"
  grep -q ';deleted by TOLVEX' "$install/objects_dp/bunker.dp" ||
    fail "the Axis bunker was not stripped"
  grep -q ';deleted by TOLVEX' "$install/objects_dp/radar.dp" &&
    fail "the neutral radar was stripped"

  for _ in 1 2 3 4 5; do
    keys "$main" Escape
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || break
  done
  wait_exit || fail "the program did not end cleanly after Escape (status $?)"
else
  fail "the window did not appear"
fi

# ---- A start outside any game folder ---------------------------------------

lost="$out/not-a-game/tolvex"
mkdir -p "$lost"
(cd "$lost" && exec "$program") >"$out/tolvex-failed.log" 2>&1 &
app_pid=$!
for step in 1 2; do
  if error=$(wait_window Error); then
    visible "$main_title" && fail "the window is shown at a failed start"
    shot "6-failed-start-$step"
    dismiss "$error" Return
  else
    fail "failed start: message $step missing"
  fi
done
status=0
wait_exit || status=$?
[ "$status" -eq 1 ] ||
  fail "the program did not end with status 1 after a failed start (status $status)"
[ -e "$lost/tolvex.ini" ] && fail "a failed start wrote a state file"

# The installed PNG icons are the program's own drawings.
if command -v compare >/dev/null; then
  for size in 32 16; do
    icon="$source_dir/ui/fltk/icons/tolvex_$size"
    diff=$(compare -metric AE "$icon.xpm" "$icon.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "tolvex_$size.png differs from its drawing ($diff pixels)"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; screenshots and logs in $out"
  exit 1
fi
echo "PASS: screenshots in $out"
