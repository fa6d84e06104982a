#!/usr/bin/env bash
# The Debian package as a player gets it: its name, version and
# dependencies, the files it holds and those it must not (the made-up id
# list of the examples), the menu entry, the manual pages, the completion
# of tolvex-cli, and the programs run from the package unpacked into a
# scratch root, on a copy of a made-up install.
# Usage: package_test.sh PACKAGE.deb CPackConfig.cmake SCRATCH_DIR
# Exit 0 passed, 1 failed.
set -uo pipefail

deb=$(realpath "$1")
config=$2
scratch=$3
source_dir=$(realpath "$(dirname "$0")/../..")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The version CMake gave the package, from project().
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
[ -n "$version" ] || { echo "FAIL: no version in $config"; exit 1; }
echo "package $deb, version $version"

# ---- Fields ------------------------------------------------------------------

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tolvex ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] ||
  fail "Version is '$(field Version)', not $version"
[ "$(basename "$deb")" = "tolvex_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the file is named $(basename "$deb")"
# The project maintains the package, not a placeholder.
[[ $(field Maintainer) == *tolvex* ]] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
for library in libfltk1.3 libstdc++6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# ---- Files -------------------------------------------------------------------

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/tolvex
  /usr/bin/tolvex-cli
  /usr/share/applications/tolvex.desktop
  /usr/share/icons/hicolor/16x16/apps/tolvex.png
  /usr/share/icons/hicolor/32x32/apps/tolvex.png
  /usr/share/icons/hicolor/48x48/apps/tolvex.png
  /usr/share/icons/hicolor/64x64/apps/tolvex.png
  /usr/share/icons/hicolor/128x128/apps/tolvex.png
  /usr/share/icons/hicolor/256x256/apps/tolvex.png
  /usr/share/icons/hicolor/scalable/apps/tolvex.svg
  /usr/share/man/man1/tolvex.1.gz
  /usr/share/man/man1/tolvex-cli.1.gz
  /usr/share/bash-completion/completions/tolvex-cli
  /usr/share/doc/tolvex/README.md
  /usr/share/doc/tolvex/idlist.md
  /usr/share/doc/tolvex/copyright
)
for file in "${expected[@]}"; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done
# Only those, and their folders.
unexpected=$(grep -v '/$' <<<"$contents" | grep -vxF -f <(printf '%s\n' "${expected[@]}"))
[ -z "$unexpected" ] || fail "the package holds more: $unexpected"
grep -qi 'idlist\.txt' <<<"$contents" &&
  fail "the package ships an id list: $(grep -i 'idlist\.txt' <<<"$contents")"

# The player's README, short, with the cures of the messages a player meets,
# and the id list's documentation it and the programs point to.
readme=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tolvex/README.md 2>/dev/null)
grep -q '^## Troubleshooting' <<<"$readme" || fail "the README has no troubleshooting"
grep -q 'Mission error, name of unit' <<<"$readme" ||
  fail "the README does not say what to do about a mission error"
[ "$(wc -l <<<"$readme")" -le 200 ] ||
  fail "the README is $(wc -l <<<"$readme") lines long, not a player's page"
grep -q '^## Performance\|durability' <<<"$readme" &&
  fail "the README still holds the developers' internals"

# The licence, as Debian keeps it: machine-readable, naming the MIT (Expat)
# licence of the source tree's LICENSE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tolvex/copyright 2>/dev/null)
grep -qx 'License: Expat' <<<"$copyright" ||
  fail "the copyright file names no Expat (MIT) licence"
grep -q 'Permission is hereby granted, free of charge' <<<"$copyright" ||
  fail "the copyright file lacks the licence's text"

# ---- Unpacked into a scratch root --------------------------------------------

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"

for program in tolvex-cli tolvex; do
  out=$(env -u DISPLAY "$root/usr/bin/$program" --version 2>&1)
  [ "$out" = "tolvex $version" ] ||
    fail "$program --version says '$out', not 'tolvex $version'"
done

# The command line on a copy of the made-up CFS2 install.
install="$scratch/cfs2"
cp -r "$source_dir/examples/cfs2" "$install"
cli="$root/usr/bin/tolvex-cli"
"$cli" -C "$install/tolvex" swap axis >"$scratch/swap.log" 2>&1 ||
  fail "the installed tolvex-cli failed to swap: $(cat "$scratch/swap.log")"
grep -q ';deleted by TOLVEX' "$install/objects_dp/bunker.dp" ||
  fail "the installed tolvex-cli did not strip the Axis bunker"
"$cli" -C "$install/tolvex" restore >>"$scratch/swap.log" 2>&1 ||
  fail "the installed tolvex-cli failed to restore"
grep -q ';deleted by TOLVEX' "$install/objects_dp/bunker.dp" &&
  fail "the installed tolvex-cli did not restore the bunker"

# The menu entry starts the installed window program, from no folder in
# particular, and says nothing the desktop would refuse.
desktop="$root/usr/share/applications/tolvex.desktop"
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$desktop" 2>&1) ||
    fail "desktop-file-validate: $report"
fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = tolvex ] || fail "the menu entry runs '$exec_line'"
[ -x "$root/usr/bin/$exec_line" ] || fail "the menu entry's program is not installed"
grep -q '^Path=' "$desktop" && fail "the menu entry sets a folder: $(grep '^Path=' "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] ||
  fail "the menu entry's icon '$icon' is not installed"

# The manual pages render without a warning and carry the version.
for page in tolvex tolvex-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$scratch/$page.warnings")
  [ -s "$scratch/$page.warnings" ] &&
    fail "man $page warns: $(cat "$scratch/$page.warnings")"
  grep -q "tolvex $version" <<<"$text" || fail "man $page does not carry the version"
done
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/tolvex-cli.1.gz" 2>/dev/null)
for part in backup 'swap allied' 'swap axis' restore rebackup takein preview status games \
  '-C DIR' '-q' '--json' '--help' '--version' '/?' 'EXIT STATUS' 'FILES' \
  'tolvex.ini' 'idlist.txt' 'multiplayer.mis' 'JSON OUTPUT' 'agrees_with_state_file' \
  'Mismatch:' 'changed/' 'any letter case' '--wait' 'ONE RUN AT A TIME' \
  'tolvex.lck'; do
  grep -qF -- "$part" <<<"$text" || fail "man tolvex-cli does not mention '$part'"
done

# ---- Completion of tolvex-cli ------------------------------------------------

completion="$root/usr/share/bash-completion/completions/tolvex-cli"
mkdir -p "$scratch/dirs/CFS2/tolvex" "$scratch/dirs/Cfs1"
touch "$scratch/dirs/cfs2.txt"
# Each case: the words typed so far (the last one being completed) and the
# candidates offered, sorted, one line.
cases=(
  "tolvex-cli |backup games preview rebackup restore status swap takein"
  "tolvex-cli s|status swap"
  "tolvex-cli re|rebackup restore"
  "tolvex-cli -|--help --json --version --wait -C -q"
  "tolvex-cli -q -|--json --wait -C"
  "tolvex-cli -C dir -q --json -|--wait"
  "tolvex-cli --wait -q --json -C dir -|"
  "tolvex-cli --wait |backup games preview rebackup restore status swap takein"
  "tolvex-cli -q |backup games preview rebackup restore status swap takein"
  "tolvex-cli -C dir |backup games preview rebackup restore status swap takein"
  "tolvex-cli swap |allied axis"
  "tolvex-cli swap a|allied axis"
  "tolvex-cli -q preview al|allied"
  "tolvex-cli swap Ax|axis"
  "tolvex-cli preview AL|allied"
  "tolvex-cli --json |games preview status"
  "tolvex-cli -q --json s|status"
  "tolvex-cli swap axis |"
  "tolvex-cli restore |"
  "tolvex-cli status -|"
  "tolvex-cli --help |"
  "tolvex-cli -C $scratch/dirs/C|$scratch/dirs/CFS2 $scratch/dirs/Cfs1"
  "tolvex-cli -q -C $scratch/dirs/CFS2/|$scratch/dirs/CFS2/tolvex"
  "tolvex-cli -C $scratch/dirs/cfs|"
)
for case in "${cases[@]}"; do
  typed=${case%%|*}
  expected=${case#*|}
  got=$(bash -c '
    source "$1"
    read -r -a COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tolvex_cli
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " " | sed "s/ $//"
  ' _ "$completion" "$typed")
  [ "$got" = "$expected" ] ||
    fail "completing '$typed' offers '$got', not '$expected'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS: $(basename "$deb")"
