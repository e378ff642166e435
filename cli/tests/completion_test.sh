#!/usr/bin/env bash
# foot's bash completion, driven as bash drives it: COMP_WORDS and COMP_CWORD set, the
# function called, COMPREPLY checked. Usage: completion_test.sh FOOT COMPLETION-FILE
set -euo pipefail
foot=$1
[[ $foot == /* ]] || foot=$PWD/$foot  # the cases run in a folder of their own
# shellcheck source=/dev/null
source "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir pictures
touch face.bmp mask.BMP foot.f out.png notes.txt photo.JPG scan.jpeg sky.WebP tile.Tga \
  anim.gif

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
expect "alpha auto average avg blue green luma red" compose face.bmp mask.BMP -c ""
expect "alpha auto average avg" compose face.bmp mask.BMP --channel a
expect "multiply" compose face.bmp mask.BMP --face-alpha m
expect "luma" compose face.bmp mask.BMP --channel = l
expect "average avg" compose f.bmp --mask-pattern x -c av
# Values in any case: -c Lu is luma, -f P is png.
expect "luma" compose face.bmp mask.BMP -c Lu
expect "png" compose f.bmp --mask-pattern x -f P
expect "bmp f png tga webp" compose f.bmp --mask-pattern x -f ""
expect "tga" compose f.bmp --mask-pattern x --format t
# Inputs are pictures of every format read, by extension in any case; not notes.txt.
expect "anim.gif face.bmp foot.f mask.BMP out.png photo.JPG pictures scan.jpeg sky.WebP tile.Tga" \
  info ""
expect "face.bmp foot.f" info f
expect "photo.JPG pictures" compose p
expect "anim.gif face.bmp foot.f mask.BMP out.png photo.JPG pictures scan.jpeg sky.WebP tile.Tga" \
  compose face.bmp mask.BMP --background ""
# Outputs are the formats written: no JPEG, no GIF.
expect "face.bmp foot.f mask.BMP out.png pictures sky.WebP tile.Tga" compose photo.JPG mask.BMP -o ""
expect "face.bmp foot.f mask.BMP out.png pictures sky.WebP tile.Tga" convert photo.JPG ""
expect "face.bmp foot.f mask.BMP out.png pictures sky.WebP tile.Tga" \
  convert --max-pixels 9 --png-level=1 scan.jpeg ""
expect "sky.WebP" convert tile.Tga s
expect "--bleed" convert a.f b.png --bl
expect "--webp-quality" convert a.f b.webp --we
expect "--webp-quality" compose face.bmp mask.BMP --we
expect "--exclude" compose f.bmp --mask-pattern x --ex
expect "--premultiply --preview" compose face.bmp mask.BMP --pre
expect "--trim" compose face.bmp mask.BMP --tr
expect "--skip-unchanged" compose f.bmp --mask-pattern x --sk
expect "--max-pixels" convert a.f b.png --m
# --exclude is a glob over the faces: their names are offered.
expect "face.bmp foot.f" compose f.bmp --mask-pattern x --exclude f
expect "face.bmp foot.f" compose f.bmp --mask-pattern x --exclude = f
expect "--help --json --max-pixels" info --
expect "" compose face.bmp mask.BMP -j ""
expect "" convert a.f b.webp --webp-quality ""
expect "" compose face.bmp mask.BMP --png-level ""
expect "" compose f.bmp --mask-pattern x --mask-pattern ""
[ "$failures" -eq 0 ] && echo "bash completion: all cases pass"
exit "$failures"
