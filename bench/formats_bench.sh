#!/usr/bin/env bash
# Whole-process timings of foot's formats layer beside its peers on the same files, in one
# run:
#  - a batch of COUNT sprites (default 500): 512 x 512 photo-like JPEG faces (quality 90,
#    written by Pillow) and 8-bit grey PNG masks with soft edges, each face given its mask
#    as alpha and written as PNG, by
#      foot: one process, compose FACES --mask-pattern '{stem}_mask.png' -f png -c luma -j 2
#        (at the default PNG level, and again at --png-level 1 for comparison);
#      Pillow: bench/pillow_batch.py, open face and mask, face.putalpha(mask), save PNG at
#        Pillow's default level, over a ProcessPoolExecutor of 2 workers;
#      libvips: one `vips bandjoin "face.jpg mask.png" out.png` per sprite under xargs -P2.
#    The output folder is emptied before each run (not timed); each round runs the tools
#    one after the other, so that all see the same load. A few sprites of each tool are
#    then decoded by Pillow and checked: RGBA, the alpha equal to the mask, the colour
#    within 3 levels of Pillow's decoding of the face (JPEG decoders may differ by 1 or 2).
#  - JPEG decoding of the same files (a BIG x BIG photo-like JPEG, default 4096, and one
#    512 x 512 face): `foot info FILE` (decodes the whole picture, writes nothing) against
#    `djpeg -outfile /dev/null FILE` (streams rows) and `djpeg -bmp` (holds the whole
#    picture, as foot does), all whole processes, alternated; and foot's decode alone (its
#    process time less that of `foot info` on a 1 x 1 JPEG, its start-up) against one
#    decompression to BGRX timed by libjpeg-turbo's tjbench (the best of REPEAT runs of
#    -benchtime 1, each the mean over its iterations).
# Each figure is the best of REPEAT runs (default 3; DECODE_REPEAT, default 10, for the
# decoding processes) from the page cache: wall-clock time, and beside it the processor
# time (user + system of all the processes of a run), which a loaded machine disturbs
# less. The files are made once under build/formats-bench (by
# bench/make_formats_bench_files.py, with Pillow) and reused. Prints Markdown tables.
# Usage: bash bench/formats_bench.sh [BUILD-DIR]   (default build/bench; COUNT=, REPEAT=,
# DECODE_REPEAT=, BIG= in the environment)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
count=${COUNT:-500}
repeat=${REPEAT:-3}
decode_repeat=${DECODE_REPEAT:-10}
big=${BIG:-4096}
foot=$root/$build/cli/foot
py=/usr/bin/python3  # Debian's, with Pillow (a pyenv python3 may have none)
[ -x "$foot" ] || { echo "no $foot: build first (see README)"; exit 1; }
bash scripts/setup.sh libvips-tools libjpeg-turbo-progs python3-pil

work=$root/build/formats-bench
mkdir -p "$work"
# The faces are made in a folder of their own, named for their count, and renamed into
# place when whole: an interrupted run leaves nothing that a later one would take.
faces=faces-$count
if [ ! -d "$work/$faces" ]; then
  rm -rf "$work/$faces.part"
  "$py" bench/make_formats_bench_files.py sprites "$work/$faces.part" "$count" 512
  mv "$work/$faces.part" "$work/$faces"
fi
for name in big-$big:$big tiny:1; do
  file=$work/${name%:*}.jpg
  if [ ! -f "$file" ]; then
    "$py" bench/make_formats_bench_files.py photo "$file.part.jpg" "${name#*:}"
    mv "$file.part.jpg" "$file"
  fi
done
cd "$work"
small=$faces/face_000.jpg
bigfile=big-$big.jpg
"$foot" info "$bigfile" > /dev/null || { echo "foot cannot read $bigfile"; exit 1; }

times_file="$work/.times"
source "$root/bench/best_times.sh"
fresh() { rm -rf "$1" && mkdir -p "$1"; }

foot_batch() {  # foot_batch OUT [OPTION]...
  local out=$1
  shift
  "$foot" compose "$faces"/face_*[0-9].jpg --mask-pattern '{stem}_mask.png' -o "$out" \
    -f png -c luma -j 2 "$@"
}
pillow_batch() { "$py" "$root/bench/pillow_batch.py" out/pillow "$faces"/face_*[0-9].jpg; }
vips_batch() {
  printf '%s\n' "$faces"/face_*[0-9].jpg | xargs -P2 -n1 sh -c \
    'stem=${1%.jpg}; vips bandjoin "$1 ${stem}_mask.png" "out/vips/${stem##*/}.png"' sh
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$repeat"); do
  fresh out/foot && timed foot foot_batch out/foot
  fresh out/pillow && timed pillow pillow_batch
  fresh out/vips && timed vips vips_batch
  fresh out/foot1 && timed foot1 foot_batch out/foot1 --png-level 1
done

for _ in $(seq "$decode_repeat"); do
  for file in tiny.jpg "$small" "$bigfile"; do
    timed "foot_info $file" "$foot" info "$file"
    timed "djpeg $file" djpeg -outfile /dev/null "$file"
    timed "djpeg_bmp $file" djpeg -bmp -outfile /dev/null "$file"
  done
done
# tjbench's decode time (ms) of FILE: the best of REPEAT runs, each the mean over the
# iterations of about a second; -quiet prints Mpixels/s in its last column.
declare -A tj
for file in "$small" "$bigfile"; do
  pixels=$("$py" -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(w * h)' "$file")
  for _ in $(seq "$repeat"); do
    mpix=$(tjbench "$file" -benchtime 1 -warmup 0.5 -nowrite -bgrx -quiet | awk 'NF { last = $NF } END { print last }')
    ms=$(awk -v p="$pixels" -v m="$mpix" 'BEGIN { printf "%.3f", p / m / 1000 }')
    if [ -z "${tj[$file]:-}" ] || awk -v a="$ms" -v b="${tj[$file]}" 'BEGIN { exit !(a < b) }'; then
      tj[$file]=$ms
    fi
  done
done

# The outputs agree: a few sprites of each tool against Pillow's decoding of the inputs.
check=$("$py" - "$faces" "$count" <<'EOF'
import os, sys
from PIL import Image, ImageChops
faces, count = sys.argv[1], int(sys.argv[2])
picks = sorted({0, count // 2, count - 1})
for tool in ('foot', 'pillow', 'vips', 'foot1'):
    alpha_ok, worst, problems = True, 0, []
    for i in picks:
        stem = 'face_%03d' % i
        face = Image.open(os.path.join(faces, stem + '.jpg')).convert('RGB')
        mask = Image.open(os.path.join(faces, stem + '_mask.png'))
        out = Image.open(os.path.join('out', tool, stem + '.png'))
        if out.mode != 'RGBA' or out.size != face.size:
            problems.append('%s is %s %dx%d' % (stem, out.mode, *out.size))
            continue
        *colour, alpha = out.split()
        if ImageChops.difference(alpha, mask).getbbox() is not None:
            alpha_ok = False
        diff = ImageChops.difference(Image.merge('RGB', colour), face)
        worst = max(worst, max(high for _, high in diff.getextrema()))
    verdict = 'yes' if alpha_ok and worst <= 3 and not problems else 'NO'
    print('| %s | %d | %s | %d | %s |' % (tool, len(picks), 'yes' if alpha_ok else 'NO', worst,
                                        verdict + ('; ' + ', '.join(problems) if problems else '')))
EOF
)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1e6 }'; }
bytes() { du -sb "$1" | cut -f1; }
echo "Load average (1, 5, 15 min) before the runs: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores."
echo
echo "Batch of $count sprites, 512² JPEG face + grey PNG mask → RGBA PNG, 2 processes or threads:"
echo
echo "| tool | wall ms | CPU ms | output bytes | foot's wall time over this one | foot's CPU time over this one | target |"
echo "|---|---|---|---|---|---|---|"
batch_row() {
  echo "| $1 | $(ms "${best[$2]}") | ${cpu[$2]} | $(bytes "out/$2") | $(ratio "${best[foot]}" "${best[$2]}") |" \
    "$(ratio "${cpu[foot]}" "${cpu[$2]}") | $3 |"
}
batch_row "foot compose -j 2 (one process)" foot ""
batch_row "Pillow, ProcessPoolExecutor(2)" pillow "≤ 0.25"
batch_row "libvips, vips bandjoin per sprite, xargs -P2" vips "≤ 0.5"
batch_row "foot compose -j 2 --png-level 1 (not the default)" foot1 ""
echo
echo "| output of | sprites checked | alpha = mask | most colour levels from Pillow's decoding of the face | agrees |"
echo "|---|---|---|---|---|"
echo "$check"
echo
echo "JPEG decoding, the same file by each, whole processes (foot info decodes every pixel into"
echo "one block; djpeg streams rows to /dev/null; djpeg -bmp holds the whole picture too):"
echo
echo "| file | foot info ms | djpeg ms | foot / djpeg | target | foot info CPU ms | djpeg CPU ms | CPU ratio | djpeg -bmp ms | foot / djpeg -bmp |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for file in tiny.jpg "$small" "$bigfile"; do
  f=${best[foot_info $file]}
  d=${best[djpeg $file]}
  b=${best[djpeg_bmp $file]}
  target="≤ 1.2"
  [ "$file" = tiny.jpg ] && target="(start-up)"
  echo "| $file ($("$foot" info "$file" | sed 's/.*JPEG //; s/;.*//')) | $(ms "$f") | $(ms "$d") |" \
    "$(ratio "$f" "$d") | $target | ${cpu[foot_info $file]} | ${cpu[djpeg $file]} |" \
    "$(ratio "$((${cpu[foot_info $file]} + 1))" "$((${cpu[djpeg $file]} + 1))") | $(ms "$b") | $(ratio "$f" "$b") |"
done
echo
echo "foot's decode alone (foot info less its start-up, foot info on the 1 x 1 JPEG) against"
echo "one decompression to BGRX in tjbench (into a block it reuses, the file in memory):"
echo
echo "| file | foot info − start-up ms | tjbench decode ms | ratio | target |"
echo "|---|---|---|---|---|"
start=${best[foot_info tiny.jpg]}
for file in "$small" "$bigfile"; do
  alone=$((${best[foot_info $file]} - start))
  echo "| $file | $(ms "$alone") | ${tj[$file]} |" \
    "$(awk -v a="$alone" -v b="${tj[$file]}" 'BEGIN { printf "%.2f", a / 1e6 / b }') | ≤ 1.2 |"
done
rm -rf out  # some 1.4 GB of sprites for the default COUNT; the inputs are kept
