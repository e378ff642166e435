#!/usr/bin/env bash
# Makes docs/footprep.png: the window after one "Output" on the demo files (the
# window's default channel, the average, unless another is given), drawn on a virtual X
# server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOT_BUILD_APP=ON > /dev/null
cmake --build build/plain -j "$(nproc)" --target footprep_screenshot
mkdir -p docs demo/Output
channel=${1:-3}  # 0 blue, 1 green, 2 red, 3 average
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 640x480x24" \
  build/plain/app/footprep_screenshot demo demo/face.bmp demo/mask.bmp "$channel" docs/footprep.png
