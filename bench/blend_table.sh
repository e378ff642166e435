#!/bin/sh
# Remakes the README's blend kernel tables: builds blend_bench (Release) and runs it once,
# printing only the tables at the end. Arguments go to blend_bench; FOOT_SIMD_LEVEL caps
# the level as for any program.
#
#   bench/blend_table.sh
#   FOOT_SIMD_LEVEL=avx2 bench/blend_table.sh --benchmark_filter='BlendAllOver|memcpy|OVER'
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOOT_BUILD_BENCH=ON \
  -DFOOT_BUILD_TESTS=OFF >/dev/null
ninja -C build/bench blend_bench >/dev/null
build/bench/bench/blend_bench "$@" 2>/dev/null | sed -n '/^level: /,$p'
