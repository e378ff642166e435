#!/usr/bin/env bash
# Whole-process timings of foot beside its peers on the same files, in one run:
#  - foot compose on a SIZE x SIZE face and mask (default 4096), to .f, .bmp and .png,
#    against the floor (reading both files and writing the foot's bytes to disk with cat
#    and dd) and the same job by ImageMagick 6 (CopyOpacity composite, to .png and
#    .bmp), GraphicsMagick (composite -compose CopyOpacity) and libvips (the mask's first
#    band joined to the face: two vips commands);
#  - a batch of COUNT small sprites (default 200, 64 x 64) in one foot process, against
#    one foot process per sprite (and one ImageMagick process per sprite), and against the
#    same batch with every flush to disk made a no-op (the fault library of
#    cli/tests/fault loaded with FOOT_FAULT_FSYNC=noop): the cost of the flushes;
#  - PNG: foot compose to .png at the default level and at --png-level 1, 9 and 12 against
#    the floor, and the PNG files' sizes against ImageMagick's default PNG of the same
#    image: the big compose, the demo's foot and the pictures in docs/ (each converted by
#    both tools).
# Each figure is the best of REPEAT runs (default 3) of wall-clock time, from the page
# cache. Prints Markdown tables. Usage: bash bench/cli_bench.sh [BUILD-DIR]
# BEFORE_FOOT=path/to/another/foot adds its compose to .png (an older build, say) to the
# PNG table.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
size=${SIZE:-4096}
count=${COUNT:-200}
repeat=${REPEAT:-3}
foot=$PWD/$build/cli/foot
magick=/usr/bin/convert-im6.q16  # the real program; /usr/local/bin/convert may be a wrapper
[ -x "$foot" ] || { echo "no $foot: build first (see README)"; exit 1; }
bash scripts/setup.sh imagemagick graphicsmagick libvips-tools
shim=$PWD/$build/cli/tests/fault/libfoot_fault_shim.so
[ -f "$shim" ] || { echo "no $shim: build with -DFOOT_BUILD_BENCH=ON"; exit 1; }

work=$PWD/build/cli-bench
mkdir -p "$work"
if [ ! -f "$work/big/face.bmp" ] || [ "$(stat -c %s "$work/big/face.bmp")" -ne $((54 + size * size * 3)) ]; then
  python3 bench/make_cli_bench_files.py big "$work/big" "$size"
fi
[ -f "$work/sprites/s$(printf %03d $((count - 1)))_mask.bmp" ] ||
  python3 bench/make_cli_bench_files.py sprites "$work/sprites" "$count" 64
export XDG_STATE_HOME=$work/state
cd "$work"

# best NAME COMMAND...: runs the command REPEAT times, keeps the shortest wall time (ns).
declare -A best
best() {
  local name=$1 t0 elapsed min=
  shift
  for _ in $(seq "$repeat"); do
    t0=$(date +%s%N)
    "$@" > /dev/null
    elapsed=$(($(date +%s%N) - t0))
    if [ -z "$min" ] || [ "$elapsed" -lt "$min" ]; then min=$elapsed; fi
  done
  best[$name]=$min
}
per_file() {  # per_file TOOL FORMAT: one process per sprite
  local face
  for face in sprites/s*[0-9].bmp; do
    local stem=${face%.bmp}
    if [ "$1" = foot ]; then
      "$foot" compose "$face" "${stem}_mask.bmp" -o "out/$(basename "$stem").$2"
    else
      "$magick" "$face" "${stem}_mask.bmp" -alpha off -compose CopyOpacity -composite \
        "out/$(basename "$stem").$2"
    fi
  done
}

# The floor: both inputs read, the foot's bytes (a 24-byte header and 4 bytes a pixel)
# written in 4 MiB blocks and flushed to disk, as foot flushes its output.
floor() {
  cat big/face.bmp big/mask.bmp > /dev/null
  dd if=/dev/zero of=out/floor.bin bs=4M count=$((24 + size * size * 4)) iflag=count_bytes \
    conv=fsync status=none
}
vips_compose() {
  vips extract_band big/mask.bmp out/mask_band.v 0
  vips bandjoin "big/face.bmp out/mask_band.v" out/big_vips.png
}

mkdir -p out
best floor floor
best foot_f "$foot" compose big/face.bmp big/mask.bmp -o out/big.f
best foot_bmp "$foot" compose big/face.bmp big/mask.bmp -o out/big.bmp
best foot_png "$foot" compose big/face.bmp big/mask.bmp -o out/big.png
best im_png "$magick" big/face.bmp big/mask.bmp -alpha off -compose CopyOpacity -composite out/big_im.png
best im_bmp "$magick" big/face.bmp big/mask.bmp -alpha off -compose CopyOpacity -composite out/big_im.bmp
best gm_png gm composite -compose CopyOpacity big/mask.bmp big/face.bmp out/big_gm.png
best vips_png vips_compose
best batch_png "$foot" compose sprites/s*[0-9].bmp --mask-pattern '{stem}_mask.bmp' -o out -f png
best batch_png_j1 "$foot" compose sprites/s*[0-9].bmp --mask-pattern '{stem}_mask.bmp' -o out -f png -j 1
best batch_f "$foot" compose sprites/s*[0-9].bmp --mask-pattern '{stem}_mask.bmp' -o out
best batch_png_noflush env LD_PRELOAD="$shim" FOOT_FAULT_FSYNC=noop \
  "$foot" compose sprites/s*[0-9].bmp --mask-pattern '{stem}_mask.bmp' -o out -f png
best per_file_png per_file foot png
best per_file_f per_file foot f
best im_per_file_png per_file im png
for level in 1 9 12; do
  best "foot_png_$level" "$foot" compose big/face.bmp big/mask.bmp -o "out/big_$level.png" --png-level "$level"
done
if [ -n "${BEFORE_FOOT:-}" ]; then
  best before_png "$BEFORE_FOOT" compose big/face.bmp big/mask.bmp -o out/big_before.png
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { echo $(($1 / 1000000)); }
echo "Compose ${size}² (face and mask from the page cache) against the floor and the peers:"
echo
echo "| job | ms | x floor | foot → .png's time over this one |"
echo "|---|---|---|---|"
peer() { echo "| $1 | $(ms "${best[$2]}") | $(ratio "${best[$2]}" "${best[floor]}") | $(ratio "${best[foot_png]}" "${best[$2]}") |"; }
peer "floor: read both files, write and flush the foot's bytes" floor
peer "foot compose → .f" foot_f
peer "foot compose → .bmp" foot_bmp
peer "foot compose → .png" foot_png
peer "ImageMagick 6 → .png" im_png
peer "ImageMagick 6 → .bmp" im_bmp
peer "GraphicsMagick → .png" gm_png
peer "libvips (two commands) → .png" vips_png
echo
echo "| task | ms | reference | reference ms | ratio |"
echo "|---|---|---|---|---|"
row() { echo "| $1 | $(ms "${best[$2]}") | $3 | $(ms "${best[$4]}") | $(ratio "${best[$2]}" "${best[$4]}") |"; }
row "foot compose ${size}² → .png" foot_png "ImageMagick → .png" im_png
row "foot compose ${size}² → .bmp" foot_bmp "ImageMagick → .bmp" im_bmp
row "foot compose ${size}² → .f" foot_f "ImageMagick → .bmp" im_bmp
row "batch of $count sprites → .png, one process ($(nproc) jobs)" batch_png "foot per sprite → .png" per_file_png
row "batch of $count sprites → .png, one process, -j 1" batch_png_j1 "foot per sprite → .png" per_file_png
row "batch of $count sprites → .f, one process" batch_f "foot per sprite → .f" per_file_f
row "batch of $count sprites → .png, one process ($(nproc) jobs)" batch_png "the same, flushes made no-ops" batch_png_noflush
row "foot per sprite → .png" per_file_png "ImageMagick per sprite → .png" im_per_file_png

echo
echo "PNG levels against the floor and ImageMagick's sizes, in the same run:"
echo
echo "| foot compose ${size}² → .png | ms | x floor | bytes | x ImageMagick's |"
echo "|---|---|---|---|---|"
size_of() { stat -c %s "$1"; }
png_row() {
  echo "| $1 | $(ms "${best[$2]}") | $(ratio "${best[$2]}" "${best[floor]}") | $(size_of "$3") |" \
    "$(ratio "$(size_of "$3")" "$(size_of out/big_im.png)") |"
}
png_row "default level" foot_png out/big.png
for level in 1 9 12; do png_row "--png-level $level" "foot_png_$level" "out/big_$level.png"; done
if [ -n "${BEFORE_FOOT:-}" ]; then png_row "$BEFORE_FOOT" before_png out/big_before.png; fi
echo "| ImageMagick | $(ms "${best[im_png]}") | $(ratio "${best[im_png]}" "${best[floor]}") | $(size_of out/big_im.png) | 1.00 |"

# Real pictures: the demo's foot and the README's pictures, as PNG by both tools.
echo
echo "| picture | foot .png bytes | ImageMagick .png bytes | ratio |"
echo "|---|---|---|---|"
"$foot" compose "$root/demo/face.bmp" "$root/demo/mask.bmp" -o out/demo.f > /dev/null
pictures=(out/demo.f "$root"/docs/*.png)
for picture in "${pictures[@]}"; do
  name=$(basename "${picture%.*}")
  "$foot" convert "$picture" "out/real_$name.f" > /dev/null
  "$foot" convert "out/real_$name.f" "out/real_$name.png" > /dev/null
  # ImageMagick reads the same pixels from foot's PNG and writes them at its default
  # compression, as RGBA like foot (PNG32:; else it may drop an opaque alpha or use a
  # palette, which foot never does).
  "$magick" "out/real_$name.png" "PNG32:out/real_${name}_im.png"
  echo "| $name ($("$foot" info "out/real_$name.png" | sed 's/.*PNG //; s/,.*//')) |" \
    "$(size_of "out/real_$name.png") | $(size_of "out/real_${name}_im.png") |" \
    "$(ratio "$(size_of "out/real_$name.png")" "$(size_of "out/real_${name}_im.png")") |"
done
