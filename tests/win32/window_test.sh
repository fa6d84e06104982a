#!/usr/bin/env bash
# tolvex.exe in a real window: Wine on a private Xvfb display, on a scratch
# copy of the sample CFS2 install. Starts it (first backup), swaps to Axis
# through the window, opens the About box by F1 and by the system menu,
# presses Re-backup, swaps with a mission that lists no units (the warning)
# and with one whose unit's type nobody names (the id list's hint), and
# quits with Escape; then starts it from another folder, in the game folder
# itself and with -C naming a game folder. Checks the install after each
# step and keeps a screenshot of each.
#   window_test.sh TOLVEX_EXE SAMPLE_INSTALL SCREENSHOT_DIR EMULATOR PREFIX
# (the emulator is cmake/wine-emulator.sh with its Wine prefix).
set -euo pipefail
exe=$1 sample=$2 shots=$3
shift 3
emulator=("$@")
export WINEPREFIX=$2

# Wine's desktop belongs to the prefix and takes the display of the program
# that started it: started by a test without a display, it would leave
# this program no way to make windows. So this test runs alone, waits for
# the prefix's other programs to end, and starts the desktop itself.
wineserver -w

scratch=$(mktemp -d)
xvfb="" app=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  # The desktop ends with the last program, before its display goes.
  wineserver -w || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  shot failure || true
  exit 1
}
step() { echo "--- $*"; }

mkdir -p "$shots"
rm -f "$shots"/*.png
shot() { import -window root "$shots/$1.png"; }

cp -r "$sample" "$scratch/game"
work="$scratch/game/tolvex"
state="$work/tolvex.ini"

# A display of our own: Xvfb picks a free number and writes it to fd 9.
# 1024 x 768, the size Wine gives its desktop when the prefix's first
# program (a test started in parallel) has no display: windows are placed on
# that desktop, so the screen must be the same.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$scratch/display" \
  2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY

# The visible window with this exact title, waiting up to 60 s for it.
find_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app" 2>/dev/null || fail "tolvex.exe ended while waiting for \"$1\""
    sleep 0.2
  done
  fail "no window \"$1\""
}
gone() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] &&
      return 0
    sleep 0.2
  done
  fail "window \"$1\" stays open"
}
press() {
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}
setting() { tr -d '\r' <"$state" | grep -m1 "^$1=" | cut -d= -f2-; }

# Escape in the dialog $1 quits tolvex.exe (the process $app) within 20 s.
quit_with_escape() {
  press "$1" Escape
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$app" 2>/dev/null && fail "tolvex.exe still runs after Escape"
  app=""
}

(cd "$work" && exec "${emulator[@]}" "$exe") >"$shots/wine.log" 2>&1 &
app=$!

step "first start: the backup's notice comes before the dialog"
box=$(find_window FYI)
[ -z "$(xdotool search --onlyvisible --name '^Tolvex for CFS1/CFS2$')" ] ||
  fail "the dialog is visible during the start-up backup"
[ "$(setting LAST_SAVE)" = 4 ] || fail "no state file after the first start"
[ -d "$work/backups" ] || fail "no backup tree after the first start"
shot 1-first-start
press "$box" Return
gone FYI

step "the dialog appears with its title, the restore choice checked"
dialog=$(find_window "Tolvex for CFS1/CFS2")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "dialog at $X,$Y, $WIDTH x $HEIGHT pixels"
# Centred on the screen, as the dialog framework placed it, and whole.
if [ "$X" -le 0 ] || [ "$Y" -le 0 ] || [ $((X + WIDTH)) -ge 1024 ] ||
  [ $((Y + HEIGHT)) -ge 768 ]; then
  fail "the dialog is not wholly on the screen"
fi
[ $(((X + WIDTH / 2 - 512) ** 2)) -le 400 ] ||
  fail "the dialog is not centred across the screen"
# The pointer starts in the middle of the screen, over the centred dialog's
# radio buttons: off to a corner of the dialog, so that no control shows as
# hovered in the picture.
xdotool mousemove --window "$dialog" 1 1
sleep 0.5
shot 2-dialog

step "Swap with Axis: a click on the radio button, Enter for Swap"
# The middle of the Axis button (16, 36, 85 x 10 dialog units).
xdotool mousemove --window "$dialog" $(((16 + 85 / 2) * 6 / 4)) \
  $(((36 + 5) * 13 / 8)) click 1
press "$dialog" Return
box=$(find_window FYI)
shot 3-swap-axis
[ "$(setting LAST_SAVE)" = 2 ] || fail "LAST_SAVE is not 2 after the swap"
stripped=$(tr -d '\r' <"$state" | sed -n '/^\[STRIPPED_DPS\]/,/^\[/p' |
  grep -c '=' || true)
[ "$stripped" -gt 0 ] || fail "the swap recorded no stripped profile"
diff -rq "$sample/objects_dp" "$scratch/game/objects_dp" >/dev/null &&
  fail "the swap left every object profile as it was"
echo "$stripped profiles stripped"
press "$box" Return
gone FYI

step "F1 opens the About box"
press "$dialog" F1
about=$(find_window "About tolvex")
shot 4-about
press "$about" Return
gone "About tolvex"

step "the system menu's last item opens the About box"
press "$dialog" alt+space
sleep 0.5
shot 5-system-menu
xdotool key Up Return
about=$(find_window "About tolvex")
press "$about" Escape
gone "About tolvex"

step "Re-backup restores the profiles and backs up afresh"
# The middle of the Re-backup button (120, 36, 50 x 12 dialog units).
xdotool mousemove --window "$dialog" $(((120 + 25) * 6 / 4)) \
  $(((36 + 6) * 13 / 8)) click 1
box=$(find_window FYI)
shot 6-rebackup
[ "$(setting LAST_SAVE)" = 4 ] || fail "LAST_SAVE is not 4 after Re-backup"
# Every profile as the sample has it (the swap deleted the companion .cdp
# files for good, as it should).
while IFS= read -r -d '' profile; do
  cmp -s "$profile" "$scratch/game/${profile#"$sample"/}" ||
    fail "Re-backup left ${profile#"$sample"/} changed"
done < <(find "$sample/objects_dp" "$sample/ships" -iname '*.dp' -print0)
press "$box" Return
gone FYI

step "a mission that lists no units: the notice, then the warning"
mission="$scratch/game/multiplayer.mis"
mv "$mission" "$mission.off"
: >"$mission"
# Axis is still checked; Enter presses Swap.
press "$dialog" Return
box=$(find_window FYI)
press "$box" Return
gone FYI
box=$(find_window Warning)
shot 7-warning-nothing-stripped
# The swap went through: nothing to strip is no failure.
[ "$(setting LAST_SAVE)" = 2 ] || fail "LAST_SAVE is not 2 after the empty mission's swap"
press "$box" Return
gone Warning

step "a unit of a type nobody names: the mission error, then the id list's hint"
mv "$mission.off" "$mission"
printf '[unit.10]\r\ntype_id=999\r\nallegiance=2\r\n' >>"$mission"
press "$dialog" Return
box=$(find_window Error)
press "$box" Return
box=$(find_window Hint)
shot 8-idlist-hint
press "$box" Return
box=$(find_window Error)
press "$box" Return
gone Error

step "Escape quits"
last_save=$(setting LAST_SAVE)
quit_with_escape "$dialog"
[ "$(setting LAST_SAVE)" = "$last_save" ] || fail "quitting changed the state file"

step "started from another folder, as a shortcut whose Start in is elsewhere"
# The program in its place in the game; the current folder holds no game.
cp "$exe" "$work/tolvex.exe"
(cd "$scratch" && exec "${emulator[@]}" "$work/tolvex.exe") >>"$shots/wine.log" 2>&1 &
app=$!
dialog=$(find_window "Tolvex for CFS1/CFS2")
[ -z "$(xdotool search --onlyvisible --name '^Error$')" ] ||
  fail "started from another folder, it showed an error"
shot 9-started-elsewhere
quit_with_escape "$dialog"

# A fresh game without a tolvex folder: tolvex.exe, kept outside the game,
# started in the folder $1 with the arguments after it, backs up into the
# game's tolvex folder (made), shows its notice, then the dialog; Escape
# quits. Screenshot $2.
first_start_in_tolvex_folder() {
  local from=$1 shot_name=$2 game=$3
  shift 3
  (cd "$from" && exec "${emulator[@]}" "$exe" "$@") >>"$shots/wine.log" 2>&1 &
  app=$!
  box=$(find_window FYI)
  [ -f "$game/tolvex/tolvex.ini" ] ||
    fail "no state file in the game's tolvex folder ($shot_name)"
  shot "$shot_name"
  press "$box" Return
  gone FYI
  dialog=$(find_window "Tolvex for CFS1/CFS2")
  quit_with_escape "$dialog"
}

step "started in the game folder itself: it works in the game's tolvex folder"
cp -r "$sample" "$scratch/game2"
rm -rf "$scratch/game2/tolvex"
first_start_in_tolvex_folder "$scratch/game2" 10-started-in-the-game-folder \
  "$scratch/game2"
[ -z "$(find "$scratch/game2" -maxdepth 1 -iname tolvex.ini)" ] ||
  fail "the start in the game folder wrote its state file into the game folder"

step "-C naming the game folder, from another folder"
cp -r "$sample" "$scratch/game3"
rm -rf "$scratch/game3/tolvex"
first_start_in_tolvex_folder "$scratch" 11-dash-c-game-folder "$scratch/game3" \
  -C "$(winepath -w "$scratch/game3")"
echo "PASS (screenshots in $shots)"
