#!/usr/bin/env bash
# A batch re-run with --skip-unchanged against its first run: COUNT sprites (default 1000,
# 128 x 128 PNG faces with grey PNG masks, made once by Pillow under
# build/skip-unchanged-bench) composed to PNG by one foot process, the first run into an
# empty folder (REPEAT times), then REPEAT re-runs (default 5) with nothing changed, and one after a
# single mask was touched. Prints a Markdown table of the best wall-clock times and their
# ratio to the first run. With BEFORE_FOOT=path/to/another/foot (an older build), also the
# whole batch into an empty folder by each, REPEAT times in turn, best of each and their
# ratio. Usage: bash bench/skip_unchanged_bench.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
count=${COUNT:-1000}
repeat=${REPEAT:-5}
foot=$PWD/$build/cli/foot
[ -x "$foot" ] || { echo "no $foot: build first (see README)"; exit 1; }
work=$PWD/build/skip-unchanged-bench
if [ ! -f "$work/in/s$(printf %04d $((count - 1)))_mask.png" ]; then
  mkdir -p "$work/in"
  /usr/bin/python3 - "$work/in" "$count" <<'PY'
import random, sys
from PIL import Image, ImageDraw
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    rnd = random.Random(i)
    face = Image.new("RGB", (128, 128), (rnd.randrange(256), rnd.randrange(256), 90))
    mask = Image.new("L", (128, 128), 0)
    ImageDraw.Draw(mask).ellipse((rnd.randrange(40), rnd.randrange(40), 90 + rnd.randrange(38),
                                  90 + rnd.randrange(38)), fill=255)
    face.save(f"{folder}/s{i:04d}.png")
    mask.save(f"{folder}/s{i:04d}_mask.png")
PY
fi
cd "$work"
run() {  # prints the wall time of one run in ms; $1 the program (default: this build's)
  local t0 program=${1:-$foot}
  t0=$(date +%s%N)
  "$program" compose in/s[0-9][0-9][0-9][0-9].png --mask-pattern '{stem}_mask.png' -f png -o out \
    --skip-unchanged 2> /dev/null
  echo $((($(date +%s%N) - t0) / 1000000))
}
first=
for _ in $(seq "$repeat"); do  # the first run: into an empty folder each time
  rm -rf out
  t=$(run)
  if [ -z "$first" ] || [ "$t" -lt "$first" ]; then first=$t; fi
done
best=
for _ in $(seq "$repeat"); do
  t=$(run)
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
touch in/s0000_mask.png
one=$(run)
echo "| $count sprites, 128 x 128 PNG → PNG | ms | over the first run |"
echo "|---|---|---|"
echo "| first run (every sprite written; best of $repeat) | $first | 1.00 |"
printf '| re-run, nothing changed (best of %s) | %s | %s |\n' "$repeat" "$best" \
  "$(awk -v a="$best" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
printf '| re-run after one mask changed | %s | %s |\n' "$one" \
  "$(awk -v a="$one" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
if [ -n "${BEFORE_FOOT:-}" ]; then
  best_before=
  best_now=
  for _ in $(seq "$repeat"); do
    rm -rf out
    t=$(run "$BEFORE_FOOT")
    if [ -z "$best_before" ] || [ "$t" -lt "$best_before" ]; then best_before=$t; fi
    rm -rf out
    t=$(run)
    if [ -z "$best_now" ] || [ "$t" -lt "$best_now" ]; then best_now=$t; fi
  done
  echo
  echo "| $count sprites into an empty folder (best of $repeat, in turn) | ms | over the older build |"
  echo "|---|---|---|"
  echo "| older build ($BEFORE_FOOT) | $best_before | 1.00 |"
  printf '| this build | %s | %s |\n' "$best_now" \
    "$(awk -v a="$best_now" -v b="$best_before" 'BEGIN { printf "%.3f", a / b }')"
fi
