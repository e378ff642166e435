#!/usr/bin/env bash
# What converting an embedded colour profile to sRGB costs, in one run: `foot convert` of
# a BIG x BIG photo-like JPEG (default 4096, quality 90, written by Pillow) that carries an
# Adobe RGB (1998) profile, against the same JPEG without the profile, and against the
# tagged file read with --keep-profile (no conversion). Each writes a ".f" (the cheapest
# output) into a folder on tmpfs where the machine has one, so that the disk's flushes do
# not blur the figures. The three are alternated, REPEAT rounds (default 10), and each
# figure is the best of its rounds: wall-clock time, and the processor time (user +
# system, all threads), which a loaded machine disturbs less. The files are made once
# under build/formats-bench (bench/make_formats_bench_files.py, the same picture as
# formats_bench.sh's) and reused. Prints a Markdown table.
# Usage: bash bench/profile_bench.sh [BUILD-DIR]   (default build/bench; REPEAT=, BIG= in
# the environment)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
repeat=${REPEAT:-10}
big=${BIG:-4096}
foot=$root/$build/cli/foot
py=/usr/bin/python3  # Debian's, with Pillow (a pyenv python3 may have none)
[ -x "$foot" ] || { echo "no $foot: build first (see README)"; exit 1; }
bash scripts/setup.sh python3-pil

work=$root/build/formats-bench
mkdir -p "$work"
for kind in photo adobe-photo; do
  file=$work/$kind-$big.jpg
  if [ ! -f "$file" ]; then
    "$py" bench/make_formats_bench_files.py "$kind" "$file.part.jpg" "$big"
    mv "$file.part.jpg" "$file"
  fi
done
plain=$work/photo-$big.jpg
adobe=$work/adobe-photo-$big.jpg
out=$(mktemp -d "${TMPFS:-/dev/shm}/foot-profile-bench.XXXXXX" 2>/dev/null || mktemp -d "$work/out.XXXXXX")
trap 'rm -rf "$out"' EXIT

times_file="$out/.times"
source "$root/bench/best_times.sh"

# The tagged file must be converted (and differ from the kept one), or the figures mean
# nothing.
"$foot" convert "$adobe" "$out/converted.f"
"$foot" convert --keep-profile "$adobe" "$out/kept.f"
if cmp -s "$out/converted.f" "$out/kept.f"; then
  echo "foot did not convert $adobe"
  exit 1
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$repeat"); do
  timed plain "$foot" convert "$plain" "$out/plain.f"
  timed adobe "$foot" convert "$adobe" "$out/adobe.f"
  timed kept "$foot" convert --keep-profile "$adobe" "$out/kept.f"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1e6 }'; }
echo "Load average (1, 5, 15 min) before the runs: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; output in $(df --output=fstype "$out" | tail -1)."
echo
echo "foot convert of a ${big}² JPEG (quality 90) to .f, best of $repeat:"
echo
echo "| input | wall ms | CPU ms | wall over the untagged file's | CPU over the untagged file's | target |"
echo "|---|---|---|---|---|---|"
row() {
  echo "| $1 | $(ms "${best[$2]}") | ${cpu[$2]} | $(ratio "${best[$2]}" "${best[plain]}") |" \
    "$(ratio "${cpu[$2]}" "${cpu[plain]}") | $3 |"
}
row "no profile" plain ""
row "Adobe RGB (1998) profile, converted to sRGB" adobe "≤ 1.3"
row "Adobe RGB (1998) profile, --keep-profile" kept ""
