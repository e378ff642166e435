#!/usr/bin/env bash
# Makes docs/compose_picture.png, the README's first picture: builds examples/compose_sprite,
# runs it on the demo's face, mask and background, and sets the three inputs' face and
# mask beside the result with ImageMagick's montage.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v montage > /dev/null || { echo "needs ImageMagick's montage (apt-get install imagemagick)" >&2; exit 1; }
cmake -S . -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOOT_WERROR=ON \
  -DFOOT_BUILD_TESTS=OFF -DFOOT_BUILD_EXAMPLES=ON > /dev/null
cmake --build build/examples --target compose_sprite
build/examples/examples/compose_sprite demo/face.bmp demo/mask.bmp demo/Skin/bk.bmp \
  build/examples/compose_sprite.bmp
montage -label face.bmp demo/face.bmp -label 'mask.bmp (average: the alpha)' demo/mask.bmp \
  -label 'the sprite over Skin/bk.bmp' build/examples/compose_sprite.bmp -alpha off \
  -tile 3x1 -geometry +12+8 -background white -font DejaVu-Sans -pointsize 14 \
  -strip -define png:compression-level=9 docs/compose_picture.png
echo "wrote docs/compose_picture.png ($(stat -c %s docs/compose_picture.png) bytes)"
