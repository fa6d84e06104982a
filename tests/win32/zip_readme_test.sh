#!/usr/bin/env bash
# The release zip for Windows players: it holds the two programs and
# README-windows.txt, nothing else; the README has Windows line endings,
# names both programs, and every tolvex-cli command line it tells players to
# type is one the zipped tolvex-cli.exe accepts. Each is run under Wine on a
# scratch copy of the sample CFS2 install standing in for C:\Games\CFS2, and
# must end in success or in a failure on the install (exit status 0 or 1),
# never in a usage error (2).
#   zip_readme_test.sh ZIP SAMPLE_INSTALL EMULATOR PREFIX
set -euo pipefail
zip=$(realpath "$1") sample=$2
shift 2
emulator=("$@")
export WINEPREFIX=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

contents=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$contents" = "README-windows.txt tolvex-cli.exe tolvex.exe " ] ||
  fail "the zip holds: $contents"
mkdir "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$zip")
readme="$scratch/zip/README-windows.txt"
cli="$scratch/zip/tolvex-cli.exe"
[ -f "$readme" ] || { echo "FAIL: no README-windows.txt in the zip" >&2; exit 1; }

# Every line ends in CRLF, for Notepad.
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] ||
  fail "README-windows.txt has lines without a CRLF ending"
for program in tolvex.exe tolvex-cli.exe; do
  grep -q "$program" "$readme" || fail "README-windows.txt does not name $program"
done

cp -r "$sample" "$scratch/game"
game_windows=$(winepath -w "$scratch/game")

# The command lines: "tolvex-cli", its options (-C with its folder), then
# the words that follow; the first is the command, a side may follow it.
mapfile -t lines < <(tr -d '\r' <"$readme" |
  grep -oE 'tolvex-cli( +(-C +[^ "]+|--?[a-z][a-z-]*|/\?))*( +[a-z]+){0,2}' |
  grep -v '^tolvex-cli$' || true)
[ "${#lines[@]}" -ge 3 ] || fail "README-windows.txt shows too few command lines (${#lines[@]})"
checked=0
for line in "${lines[@]}"; do
  read -r -a words <<<"$line"
  args=() command=""
  i=1
  while [ "$i" -lt "${#words[@]}" ]; do
    word=${words[$i]}
    case $word in
      -C)
        i=$((i + 1))
        folder=${words[$i]}
        # C:\Games\CFS2 and its tolvex folder are the scratch game's.
        case $folder in
          *'\tolvex') args+=(-C "$game_windows\\tolvex") ;;
          *) args+=(-C "$game_windows") ;;
        esac
        ;;
      -* | /*) args+=("$word") ;;
      *)
        if [ -z "$command" ]; then
          command=$word
          args+=("$word")
        elif [ "$word" = axis ] || [ "$word" = allied ]; then
          args+=("$word")
        fi
        # Any other word is the README's own prose ("status found").
        ;;
    esac
    i=$((i + 1))
  done
  status=0
  (cd "$scratch/game" && "${emulator[@]}" "$cli" "${args[@]}") \
    >"$scratch/out" 2>&1 || status=$?
  echo "tolvex-cli ${args[*]}: exit status $status"
  if [ "$status" = 2 ] || grep -qi "unknown command" "$scratch/out"; then
    fail "README-windows.txt tells players to type \"$line\", which tolvex-cli refuses: $(head -2 "$scratch/out")"
  elif [ "$status" != 0 ] && { [ -z "$command" ] || [ "$status" != 1 ]; }; then
    # 1 is a command that failed on the install (no backup yet, say);
    # anything else did not run.
    fail "\"$line\" ends with exit status $status: $(head -2 "$scratch/out")"
  fi
  checked=$((checked + 1))
done
echo "$checked command lines checked"
[ "$failures" = 0 ] || exit 1
echo PASS
