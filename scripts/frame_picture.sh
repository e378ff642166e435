#!/usr/bin/env bash
# Makes docs/frame_picture.png, the README's picture of one frame set at two sizes:
# builds examples/frame_picture, runs it and converts its PPM with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert > /dev/null || { echo "needs ImageMagick's convert (apt-get install imagemagick)" >&2; exit 1; }
cmake -S . -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOOT_WERROR=ON \
  -DFOOT_BUILD_TESTS=OFF -DFOOT_BUILD_EXAMPLES=ON > /dev/null
cmake --build build/examples --target frame_picture
build/examples/examples/frame_picture build/examples/frame_picture.ppm
convert build/examples/frame_picture.ppm -strip -define png:compression-level=9 docs/frame_picture.png
echo "wrote docs/frame_picture.png ($(stat -c %s docs/frame_picture.png) bytes)"
