#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every suite in a plain
# build and in an AddressSanitizer + UndefinedBehaviorSanitizer build, fuzzes the file
# readers for a bounded time, runs the lock suites under ThreadSanitizer, and builds a
# small program against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen  # the window tests need no display
root=$PWD
build() {  # build NAME CMAKE-ARGS...
  local name=$1
  shift
  cmake -S . -B "build/$name" -G Ninja -DFOOT_WERROR=ON "$@" > /dev/null
  cmake --build "build/$name" -j "$jobs"
}
run_tests() {  # run_tests NAME CTEST-ARGS...
  local name=$1
  shift
  echo "== tests: $name"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "$@"
}

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "the sources follow .clang-format"
python3 scripts/check_includes.py
echo "includes point down the layers; private headers stay in the library and its tests"

build plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOT_BUILD_APP=ON
cmake --build build/plain --target docs  # the API reference: an undocumented declaration fails
run_tests plain
# The library's and the formats' suites again with the level capped at SSE2 and at AVX2,
# and forced to the portable code: the kernels, the mask import and the PNG row filters
# then run their lower and portable code (the level suites compare every level anyway).
echo "== tests: library and formats, level capped at sse2 and avx2, and forced to the reference"
for level in sse2 avx2; do
  FOOT_SIMD_LEVEL=$level ./build/plain/tests/foot_tests --gtest_brief=1
  FOOT_SIMD_LEVEL=$level ./build/plain/tests/foot_formats_tests --gtest_brief=1
done
FOOT_REFERENCE_KERNELS=1 ./build/plain/tests/foot_tests --gtest_brief=1
FOOT_REFERENCE_KERNELS=1 ./build/plain/tests/foot_formats_tests --gtest_brief=1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build sanitize -DCMAKE_BUILD_TYPE=Debug -DFOOT_SANITIZE=address,undefined -DFOOT_BUILD_APP=ON
run_tests sanitize

echo "== fuzz: every target of fuzz/targets.txt (FUZZ_SECONDS=${FUZZ_SECONDS:-60} each)"
bash scripts/fuzz.sh

# The lock, registry and guarded-list suites again under ThreadSanitizer. TSan needs a
# memory layout that address randomisation can break on some kernels, so it runs with
# randomisation off where the host allows that.
unset ASAN_OPTIONS UBSAN_OPTIONS
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build tsan -DCMAKE_BUILD_TYPE=Debug -DFOOT_SANITIZE=thread
no_aslr=()
if setarch "$(uname -m)" -R true 2> /dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
echo "== tests: tsan (locks, registry, guarded lists, foot's batch work, its commits and its faults, the PNG writer's threads)"
"${no_aslr[@]}" ctest --test-dir build/tsan --output-on-failure -j "$jobs" \
  -R '^(Locks|ThreadRegistry|GuardedList|RegistryReport|LockStress)[./]|^FootProgram\.Batch|^(BatchWork|BatchFaults|BatchRunner|BuildRecord)[.]|^ZlibStream[.]|^StopSignals[.]|^PngCodec[.]EveryLevel|^SimdChoice[.]'

echo "== desktop entry"
desktop-file-validate app/footprep.desktop && echo "app/footprep.desktop is valid"

echo "== the man pages"
warnings=$(groff -man -Tutf8 -ww -z cli/foot.1 app/footprep.1 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
echo "cli/foot.1 and app/footprep.1 format without warnings"

echo "== consumer of the installed package"
rm -rf build/install build/consumer
cmake --install build/plain --prefix "$root/build/install" > /dev/null
cmake -S consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$root/build/install" > /dev/null
cmake --build build/consumer
./build/consumer/foot_demo > /dev/null
echo "consumer built against the installed package and ran"
# The formats component: a PNG face and a JPEG mask made by ImageMagick, a WebP out.
convert -size 64x48 gradient:red-blue build/consumer/face.png
convert -size 64x48 radial-gradient:white-black build/consumer/mask.jpg
./build/consumer/foot_formats_demo build/consumer/face.png build/consumer/mask.jpg \
  build/consumer/sprite.webp
echo "the formats consumer (find_package(foot COMPONENTS formats)) built and ran"
pc_path=$(dirname "$(find build/install -name foot.pc)")
# shellcheck disable=SC2046  # pkg-config's flags are words
c++ -std=c++20 -o build/consumer/foot_demo_pkgconfig consumer/main.cpp \
  $(PKG_CONFIG_PATH="$root/$pc_path" pkg-config --cflags --libs foot)
./build/consumer/foot_demo_pkgconfig > /dev/null
echo "consumer built through pkg-config and ran"
# shellcheck disable=SC2046  # pkg-config's flags are words
c++ -std=c++20 -o build/consumer/foot_formats_demo_pkgconfig consumer/formats_main.cpp \
  $(PKG_CONFIG_PATH="$root/$pc_path" pkg-config --cflags --libs foot-formats)
./build/consumer/foot_formats_demo_pkgconfig build/consumer/face.png build/consumer/mask.jpg \
  build/consumer/sprite_pkgconfig.webp
echo "the formats consumer built through pkg-config (foot-formats) and ran"
private=$(find build/install/include -name '*_p.h')
[ -z "$private" ] || { echo "private headers installed: $private"; exit 1; }
echo "no private header installed"
rm -rf build/consumer-subproject
cmake -S consumer -B build/consumer-subproject -G Ninja -DFOOT_SOURCE_DIR="$root" > /dev/null
cmake --build build/consumer-subproject > /dev/null
./build/consumer-subproject/foot_demo > /dev/null
echo "consumer built with libfoot as a subproject (the library alone) and ran"

echo "== benchmarks and examples build, a short run at the small size"
build bench -DCMAKE_BUILD_TYPE=Release -DFOOT_BUILD_TESTS=OFF -DFOOT_BUILD_BENCH=ON \
  -DFOOT_BUILD_EXAMPLES=ON
./build/bench/bench/blend_bench --benchmark_filter='/256/' --benchmark_min_time=0.01 > /dev/null
echo "blend_bench ran"

echo "== example: the frame picture of docs/library.md"
./build/bench/examples/frame_picture build/bench/frame_picture.ppm
echo "frame_picture ran"
echo "== example: the README's program on the demo files"
./build/bench/examples/compose_sprite demo/face.bmp demo/mask.bmp demo/Skin/bk.bmp \
  build/bench/compose_sprite.bmp
echo "compose_sprite ran"

echo "== Debian packages: made, checked by lintian and appstreamcli, unpacked and run"
bash scripts/package.sh
