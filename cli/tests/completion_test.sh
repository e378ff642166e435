#!/usr/bin/env bash
# foot's bash completion, driven as bash drives it: COMP_WORDS and COMP_CWORD set, the
# function called, COMPREPLY checked. Usage: completion_test.sh FOOT COMPLETION-FILE
set -euo pipefail
foot=$1
# shellcheck source=/dev/null
source "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir pictures
touch face.bmp mask.BMP foot.f out.png notes.txt

failures=0
# expect "WANTED WORDS" WORD...: completes the last word of the line WORD... and checks
# that the candidates, sorted, are exactly WANTED WORDS.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$foot" "$@")
  COMP_CWORD=$#
  _foot
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [ "$got" != "$wanted" ]; then
    echo "FAIL: foot $*: got '$got', wanted '$wanted'"
    failures=$((failures + 1))
  fi
}

expect "--help --version compose convert info" ""
expect "compose convert" "co"
expect "--channel" compose face.bmp --ch
expect "average blue green red" compose face.bmp mask.BMP -c ""
expect "bmp f png" compose f.bmp --mask-pattern x -f ""
expect "face.bmp foot.f mask.BMP out.png pictures" info ""
expect "face.bmp foot.f" info f
expect "--bleed" convert a.f b.png --bl
expect "--help --json --max-pixels" info --
expect "" compose face.bmp mask.BMP -j ""
[ "$failures" -eq 0 ] && echo "bash completion: all cases pass"
exit "$failures"
