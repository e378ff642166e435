#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for FUZZ_SECONDS (default 60) from its seed corpus. Fails on
# any crash, leak or sanitizer report; the input that caused it is left in
# build/fuzz/artifacts; copy it into fuzz/crashers/<corpus>/ and the test suites replay it
# on every run (FuzzReplay.<target>). Replay one by hand with:
# build/fuzz/fuzz_bmp_reader FILE, or without clang: build/plain/replay_bmp_reader FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 > /dev/null
cmake --build build/fuzz -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/artifacts
while read -r target seeds _; do
  # Inputs found in this run go to a scratch folder; the committed seeds stay as they are.
  work=build/fuzz/corpus/$target
  mkdir -p "$work"
  # Inputs that once crashed a target must now pass.
  crashers=(fuzz/crashers/"$seeds"/*)
  if [ -e "${crashers[0]}" ]; then
    echo "== replay: $target, ${#crashers[@]} saved crashers"
    build/fuzz/fuzz_"$target" "${crashers[@]}" > build/fuzz/"$target"-replay.log 2>&1 ||
      { tail -n 40 build/fuzz/"$target"-replay.log; exit 1; }
  fi
  echo "== fuzz: $target for ${seconds}s"
  log=build/fuzz/$target.log
  if ! build/fuzz/fuzz_"$target" "$work" "fuzz/corpus/$seeds" \
    -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/"$target"- > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $target failed; the input is in build/fuzz/artifacts" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+.*DONE|Done|stat::number_of_executed_units)' "$log" || tail -n 3 "$log"
done < <(grep '^[a-z]' fuzz/targets.txt)
