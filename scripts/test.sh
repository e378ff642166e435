#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every suite in a plain
# build and in an AddressSanitizer + UndefinedBehaviorSanitizer build, fuzzes the file
# readers for a bounded time, and builds a small program against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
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

build plain -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests plain

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build sanitize -DCMAKE_BUILD_TYPE=Debug -DFOOT_SANITIZE=address,undefined
run_tests sanitize

echo "== fuzz: file readers and mask import (FUZZ_SECONDS=${FUZZ_SECONDS:-60} each)"
bash scripts/fuzz.sh

echo "== consumer of the installed package"
rm -rf build/install build/consumer
cmake --install build/plain --prefix "$root/build/install" > /dev/null
cmake -S consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$root/build/install" > /dev/null
cmake --build build/consumer
./build/consumer/foot_demo > /dev/null
echo "consumer built against the installed package and ran"
