#!/usr/bin/env bash
# The run command: installs what is missing, builds, and runs the library demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/plain -j "$(nproc)"
cmake --install build/plain --prefix "$root/build/install" > /dev/null
cmake -S consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$root/build/install" > /dev/null
cmake --build build/consumer
./build/consumer/foot_demo
