#!/usr/bin/env bash
# The Linux window under Xvfb, driven like a player would drive it, mostly
# from the keyboard: the backup notice before the window, Re-backup, About
# through F1, Quit with Enter, a Swap to the side chosen with the arrows, a
# start with -C, a failed start that must never show the window, and starts
# from a menu: the folder chooser, the remembered game, a game gone.
# Screenshots go to the output folder.
# Usage: window_test.sh TOLVEX_PROGRAM SOURCE_DIR OUTPUT_DIR
# Exit 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, import or convert).
set -uo pipefail

program=$(realpath "$1")
source_dir=$(realpath "$2")
out=$3
main_title='Tolvex for CFS1/CFS2'
# Under LeakSanitizer: the font and X libraries' own leaks are not ours.
here=$(dirname "$(realpath "$0")")
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in Xvfb xdotool xwininfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")

# A home and a configuration of the test's own: the remembered game folder
# goes there. FLTK's own folder chooser stands in for GTK's, which xdotool
# cannot drive as surely; the program asks for the native one, and FLTK
# offers its own when its user option says so. The program keeps FLTK's
# preferences in its own configuration folder, never in the home folder.
export HOME="$out/home"
export XDG_CONFIG_HOME="$out/config"
mkdir -p "$HOME"
fltk_prefs="$XDG_CONFIG_HOME/tolvex/.fltk/fltk.org"
mkdir -p "$fltk_prefs"
printf '%s\n' '; FLTK preferences file format 1.0' '; vendor: fltk.org' \
  '; application: fltk' '' '[.]' '' '[./options]' 'FNFCUsesGTK:0' \
  >"$fltk_prefs/fltk.prefs"
memory="$XDG_CONFIG_HOME/tolvex/game-folder"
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

# A display of our own, on a free number that Xvfb picks itself. -noreset:
# by default the server resets when its last client leaves, and a program
# that connects during the reset gets "Can't open display" (the window
# starts here come one after another, with no client in between).
exec 3<> >(:)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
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
# Whether the window $1, captured alone into $out/$2.png, holds the colour
# $3 (#RRGGBB): the sign of a message box is drawn in plain colours.
# Warnings are marked with a yellow triangle, errors with a red sign.
warning_sign='#F5BE14'
error_sign='#C81E1E'
window_has_colour() {
  local colours
  import -window "$1" "$out/$2.png" 2>/dev/null
  # Read whole before the search: grep -q stopping early would end convert
  # with SIGPIPE, a failure under pipefail.
  colours=$(convert "$out/$2.png" -format %c histogram:info:- 2>/dev/null)
  grep -qi "$3" <<<"$colours"
}
# The message box $1 bears the sign of its kind $2 (warning or error) and
# not the other's; screenshot $3.
check_sign() {
  local want=$warning_sign other=$error_sign
  [ "$2" = error ] && want=$error_sign other=$warning_sign
  # A box just shown may not be drawn yet.
  for _ in 1 2 3 4 5; do
    window_has_colour "$1" "$3" "$want" && break
    sleep 0.3
  done
  window_has_colour "$1" "$3" "$want" || fail "the $2 box $3 lacks the $2 sign"
  window_has_colour "$1" "$3" "$other" && fail "the $2 box $3 bears the other sign"
}
# Starts the program in the folder $1 with the arguments that follow.
start() {
  local dir=$1
  shift
  (cd "$dir" && exec "$program" "$@") >>"$out/tolvex.log" 2>&1 &
  app_pid=$!
}
# Quits the window $1 with Escape; the program must end with status 0.
quit_with_escape() {
  for _ in 1 2 3 4 5; do
    keys "$1" Escape
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || break
  done
  wait_exit || fail "the program did not end cleanly after Escape (status $?)"
}
# The profiles of the install $1 that carry tolvex's mark, one a line.
stripped() {
  grep -rl --include='*.dp' --include='*.DP' ';deleted by TOLVEX' \
    "$1/objects_dp" "$1/ships" 2>/dev/null | sed "s|^$1/||" | LC_ALL=C sort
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

# ---- A sample CFS2 install, first start -------------------------------------

install="$out/install"
cp -r "$source_dir/examples/cfs2" "$install"
start "$install/tolvex"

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
  # 180 x 85 dialog units, and the line naming the game folder below.
  [ "$size" = "270x156" ] || fail "window is $size, not 270x156"
  if command -v xprop >/dev/null; then
    icons=$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ "$icons" = "Icon (32 x 32) Icon (16 x 16) " ] || fail "window icons: '$icons'"
  fi

  # Tab order Swap, Quit, the radio group, Re-backup: three tabs from Swap
  # reach Re-backup, and Enter presses it, not Swap. Only a re-backup takes
  # in a gun-carrying profile added since the first backup.
  cp "$install/objects_dp/bunker.dp" "$install/objects_dp/pagoda.dp"
  if notice=$(press_for "$main" "Tab Tab Tab Return" FYI); then
    dismiss "$notice" Return
  else
    fail "Tab, Tab, Tab, Enter pressed nothing"
  fi
  [ -f "$install/tolvex/backups/objects_dp/pagoda.dp" ] ||
    fail "Enter on the focused Re-backup did not re-back up"

  # About through F1.
  if about=$(press_for "$main" F1 "About tolvex"); then
    shot 3-about
    dismiss "$about" Escape
  else
    fail "F1 opened no About box"
  fi

  # Axis (16, 36 dialog units: 24, 58 pixels) with the mouse, then three
  # tabs (Re-backup, Swap, Quit) and Enter: Quit, and nothing is swapped.
  xdotool mousemove --window "$main" 32 66 click 1
  keys "$main" Tab Tab Tab
  shot 4-axis-chosen-quit-focused
  keys "$main" Return
  if wait_exit; then
    :
  else
    fail "Enter on the focused Quit did not end the program (status $?)"
    quit_with_escape "$main"
  fi
  list=$(stripped "$install")
  [ -z "$list" ] || fail "Enter on Quit stripped profiles: $list"
  grep -q 'LAST_SAVE=4' "$install/tolvex/tolvex.ini" ||
    fail "Enter on Quit changed the last mode"
else
  fail "the window did not appear"
fi

# ---- The same install: a side chosen with the arrows ------------------------

start "$install/tolvex"
if main=$(wait_window "$main_title"); then
  # Two tabs reach the radio group at its checked button (Restore DP's, the
  # last mode); Down goes round to Allied, then to Axis, checking each.
  keys "$main" Tab Tab Down Down
  shot 5-axis-by-arrows
  if notice=$(press_for "$main" Return FYI); then
    shot 6-swap-notice
    dismiss "$notice" Return
  else
    fail "no message after Enter on the radio group"
  fi
  grep -q 'LAST_SAVE=2' "$install/tolvex/tolvex.ini" ||
    fail "the state file does not record an Axis swap"
  expected='objects_dp/PILLBOX.DP
objects_dp/bunker.dp
objects_dp/flak.dp
objects_dp/tank.dp
ships/daihatsu/daihatsu.dp
ships/kagero/kagero.dp'
  list=$(stripped "$install")
  [ "$list" = "$expected" ] ||
    fail "the Axis swap stripped $(echo $list), not $(echo $expected)"
  quit_with_escape "$main"
else
  fail "the window did not appear at the second start"
fi

# ---- -C: the work folder named on the command line --------------------------

start "$out" -C "$install/tolvex"
if main=$(wait_window "$main_title"); then
  # The group is entered at Axis, the last mode; Down checks Restore DP's.
  keys "$main" Tab Tab Down
  if notice=$(press_for "$main" Return FYI); then
    dismiss "$notice" Return
  else
    fail "no message after the restore"
  fi
  list=$(stripped "$install")
  [ -z "$list" ] || fail "the restore through -C left $(echo $list) stripped"
  grep -q 'LAST_SAVE=4' "$install/tolvex/tolvex.ini" ||
    fail "the state file does not record the restore"
  quit_with_escape "$main"
else
  fail "the window did not appear with -C"
fi
[ -e "$memory" ] && fail "a start in a work folder remembered a game folder"

# ---- A failed start: -C names no game's tolvex folder -----------------------

lost="$out/not-a-game/tolvex"
mkdir -p "$lost"
start "$out" -C "$lost"
# "Invalid installation!!!", the line that says where it looked, then the
# start's own message.
for step in 1-Error 2-Hint 3-Error; do
  if error=$(wait_window "${step#*-}"); then
    visible "$main_title" && fail "the window is shown at a failed start"
    shot "7-failed-start-$step"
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

# -C naming no folder at all: one message, status 1.
start "$out" -C "$out/missing"
if error=$(wait_window Error); then
  visible "$main_title" && fail "the window is shown for a missing folder"
  # A dialog window whose hints allow moving and closing only: no minimize
  # or maximize button under a window manager.
  if command -v xprop >/dev/null; then
    xprop -id "$error" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' ||
      fail "the message window is not a dialog window"
    motif=$(xprop -id "$error" _MOTIF_WM_HINTS | sed 's/.*= //')
    [ "$motif" = "0x3, 0x24, 0x1a, 0x0, 0x0" ] ||
      fail "the message window's Motif hints are '$motif'"
  fi
  dismiss "$error" Return
else
  fail "no message for a missing -C folder"
fi
wait_exit
status=$?
[ "$status" -eq 1 ] || fail "a missing -C folder ended with status $status, not 1"

# ---- -C naming the game folder; the window as honest as the command line ----

honest="$out/honest"
cp -r "$source_dir/examples/cfs2" "$honest"
rm -rf "$honest/tolvex"
start "$out" -C "$honest"
if notice=$(wait_window FYI); then
  dismiss "$notice" Return
else
  fail "no backup notice with -C naming the game folder"
fi
[ -f "$honest/tolvex/tolvex.ini" ] ||
  fail "-C naming the game folder did not back up into its tolvex folder"
if main=$(wait_window "$main_title"); then
  # A mission that lists no units: the notice, then the warning that
  # nothing was stripped. The group is entered at Restore DP's; Up checks
  # Axis.
  mv "$honest/multiplayer.mis" "$honest/multiplayer.mis.off"
  : >"$honest/multiplayer.mis"
  keys "$main" Tab Tab Up
  if notice=$(press_for "$main" Return FYI); then
    dismiss "$notice" Return
    if warning=$(wait_window Warning); then
      shot 15-warning-nothing-stripped
      dismiss "$warning" Return
    else
      fail "no warning after a swap whose mission lists no units"
    fi
  else
    fail "no notice after the swap of an empty mission"
  fi
  list=$(stripped "$honest")
  [ -z "$list" ] || fail "the swap of an empty mission stripped $(echo $list)"

  # The sample's mission with no id list in the new tolvex folder: a unit
  # of a type the mission does not describe makes the mission error, the id
  # list's hint, then the swap's failure.
  mv "$honest/multiplayer.mis.off" "$honest/multiplayer.mis"
  if error=$(press_for "$main" Return Error); then
    dismiss "$error" Return
    if hint=$(wait_window Hint); then
      shot 16-idlist-hint
      dismiss "$hint" Return
    else
      fail "no hint about the id list after a mission error"
    fi
    if error=$(wait_window Error); then
      dismiss "$error" Return
    else
      fail "no swap failure after the hint"
    fi
  else
    fail "no mission error for a unit of an unknown type"
  fi
  quit_with_escape "$main"
else
  fail "the window did not appear with -C naming the game folder"
fi

# A run killed part way: the next start says so and what to do.
: >"$honest/tolvex/~tolvex-w.tmp"
start "$honest/tolvex"
if warning=$(wait_window Warning); then
  visible "$main_title" && fail "the window is shown before the warning of a run stopped part way"
  shot 17-run-stopped-part-way
  check_sign "$warning" warning 17-warning-box
  dismiss "$warning" Return
  if main=$(wait_window "$main_title"); then
    quit_with_escape "$main"
  else
    fail "the window did not appear after the warning of a run stopped part way"
  fi
else
  fail "no warning after a run that stopped part way"
fi
[ -e "$honest/tolvex/~tolvex-w.tmp" ] && fail "the start left the killed run's mark"

# Profiles that disagree with the mode tolvex.ini records (the empty
# mission's Axis swap, recorded now as having stripped the bunker, which
# has its guns), as status reports them: each start warns before the
# window, until a restore.
ini="$honest/tolvex/tolvex.ini"
cp "$ini" "$out/tolvex.ini.before"
printf 'bunker.dp=1\r\n' >>"$ini"
start "$honest/tolvex"
if warning=$(wait_window Warning); then
  visible "$main_title" && fail "the window is shown before the warning of profiles that disagree with tolvex.ini"
  shot 17b-profiles-disagree
  check_sign "$warning" warning 17b-warning-box
  dismiss "$warning" Return
  if main=$(wait_window "$main_title"); then
    quit_with_escape "$main"
  else
    fail "the window did not appear after the warning of profiles that disagree"
  fi
else
  fail "no warning of profiles that disagree with tolvex.ini"
fi
cp "$out/tolvex.ini.before" "$ini"

# -C naming a data folder of the game: refused, nothing written there.
start "$out" -C "$honest/ships"
if error=$(wait_window Error); then
  visible "$main_title" && fail "the window is shown for the game's ships folder"
  shot 18-data-folder-refused
  check_sign "$error" error 18-error-box
  dismiss "$error" Return
else
  fail "no message for -C naming the game's ships folder"
fi
wait_exit
status=$?
[ "$status" -eq 1 ] || fail "-C naming the ships folder ended with status $status, not 1"
[ -e "$honest/ships/backups" ] || [ -e "$honest/ships/tolvex.ini" ] &&
  fail "-C naming the ships folder wrote into it"

# ---- Started from a menu: the folder chooser --------------------------------

chooser_title='Choose your CFS or CFS2 game folder'
game="$HOME/games/CFS2"
mkdir -p "$HOME/games"
cp -r "$source_dir/examples/cfs2" "$game"
rm -r "$game/tolvex"

start "$HOME"
if chooser=$(wait_window "$chooser_title"); then
  visible "$main_title" && fail "the window is shown before a game is chosen"
  # FLTK's chooser opens in the home folder with its path in the name
  # field; the typed rest ends in "/", which opens the folder, and Enter
  # takes it.
  keys "$chooser" End
  xdotool type --delay 50 "games/CFS2/"
  shot 8-chooser
  keys "$chooser" Return
  if notice=$(wait_window FYI); then
    dismiss "$notice" Return
  else
    fail "no backup notice after choosing the game folder"
  fi
  if main=$(wait_window "$main_title"); then
    shot 9-window-on-the-chosen-game
    quit_with_escape "$main"
  else
    fail "the window did not appear on the chosen game"
  fi
else
  fail "a start outside a game folder offered no folder chooser"
fi
[ -f "$game/tolvex/tolvex.ini" ] ||
  fail "no backup in the chosen game's new tolvex folder"
[ "$(cat "$memory" 2>/dev/null)" = "$game" ] ||
  fail "the chosen game folder is not remembered ($memory: $(cat "$memory" 2>&1))"

# The next start from the menu goes straight to the remembered game.
start "$HOME"
if main=$(wait_window "$main_title"); then
  visible "$chooser_title" && fail "the chooser is offered with a game remembered"
  quit_with_escape "$main"
else
  fail "the window did not appear on the remembered game"
fi

# A remembered game that is gone: a message, the chooser again, and a
# cancel ends the program with status 1.
mv "$game/cfs2.exe" "$game/cfs2.exe.off"
start "$HOME"
if error=$(wait_window Error); then
  visible "$main_title" && fail "the window is shown for a game that is gone"
  shot 10-game-gone
  dismiss "$error" Return
  if chooser=$(wait_window "$chooser_title"); then
    shot 11-chooser-again
    keys "$chooser" Escape
    wait_exit
    status=$?
    [ "$status" -eq 1 ] || fail "cancelling the chooser ended with status $status, not 1"
  else
    fail "no chooser after the message about the game gone"
  fi
else
  fail "no message about the remembered game that is gone"
fi
[ "$(cat "$memory" 2>/dev/null)" = "$game" ] ||
  fail "a cancelled choice changed the remembered game folder"

# A game in a Wine prefix is found and offered before the chooser; Enter
# takes the one proposed, and it is remembered.
rm -f "$memory"
found="$HOME/.wine/drive_c/Program Files/Microsoft Games/CFS2"
mkdir -p "$(dirname "$found")"
cp -r "$source_dir/examples/cfs2" "$found"
rm -rf "$found/tolvex"
start "$HOME"
if offer=$(wait_window "Choose your game"); then
  visible "$chooser_title" && fail "the chooser is shown beside the games found"
  shot 12-games-found
  keys "$offer" Return
  if notice=$(wait_window FYI); then
    dismiss "$notice" Return
  else
    fail "no backup notice after taking the game found"
  fi
  if main=$(wait_window "$main_title"); then
    quit_with_escape "$main"
  else
    fail "the window did not appear on the game found"
  fi
else
  fail "the game in ~/.wine was not offered"
fi
[ -f "$found/tolvex/tolvex.ini" ] || fail "no backup in the game found"
[ "$(cat "$memory" 2>/dev/null)" = "$found" ] ||
  fail "the game found is not remembered ($(cat "$memory" 2>&1))"

# "Choose another game..." in the window's menu offers the games again; a
# cancel opens the window again on the same game.
start "$HOME"
if main=$(wait_window "$main_title"); then
  shot 13-window-names-its-game
  xdotool mousemove --window "$main" 40 40 click 3
  sleep 0.5
  shot 14-menu
  # Take in kept profiles, About, then Choose another game.
  xdotool key Down Down Down Return
  if offer=$(wait_window "Choose your game"); then
    keys "$offer" Escape
    if main=$(wait_window "$main_title"); then
      quit_with_escape "$main"
    else
      fail "a cancelled choice of another game did not bring the window back"
    fi
  else
    fail "Choose another game... offered no games"
  fi
else
  fail "the window did not appear on the remembered game found"
fi
[ "$(cat "$memory" 2>/dev/null)" = "$found" ] ||
  fail "a cancelled choice of another game changed the remembered game"

# Without a display the window cannot start; it says so and points to the
# command line, before any window or chooser, with status 1.
nodisplay_out=$( (cd "$install/tolvex" && DISPLAY= WAYLAND_DISPLAY= "$program") 2>&1)
nodisplay_status=$?
[ "$nodisplay_status" -eq 1 ] ||
  fail "without a display the program ended with status $nodisplay_status, not 1"
case "$nodisplay_out" in
*"needs a display"*"tolvex-cli"*) ;;
*) fail "without a display: '$nodisplay_out'" ;;
esac
# A display named but not there: FLTK's own words, then the same pointer.
nodisplay_out=$( (cd "$install/tolvex" && DISPLAY=:987 "$program") 2>&1)
nodisplay_status=$?
[ "$nodisplay_status" -eq 1 ] ||
  fail "with an unreachable display the program ended with status $nodisplay_status, not 1"
case "$nodisplay_out" in
*":987"*"tolvex-cli"*) ;;
*) fail "with an unreachable display: '$nodisplay_out'" ;;
esac

# Nothing of FLTK's in the home folder, after every chooser and window.
[ -e "$HOME/.fltk" ] && fail "FLTK wrote into the home folder: $(find "$HOME/.fltk")"

# The installed PNG icons are the program's own drawings.
if command -v compare >/dev/null; then
  for size in 32 16; do
    icon="$source_dir/ui/fltk/icons/tolvex_$size"
    diff=$(compare -metric AE "$icon.xpm" "$icon.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "tolvex_$size.png differs from its drawing ($diff pixels)"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "What the programs printed, sanitizer summaries left out:"
  grep -v -e '^---' -e '^Suppressions used' -e 'count *bytes template' \
    -e 'libfontconfig' -e '^$' "$out/tolvex.log" | tail -20
  echo "$failures check(s) failed; screenshots and logs in $out"
  exit 1
fi
echo "PASS: screenshots in $out"
