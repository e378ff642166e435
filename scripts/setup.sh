#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing (sudo when not root),
# and any named on the command line (the benchmarks name the peers they measure).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git clang-format
  libgtest-dev libbenchmark-dev libpixman-1-dev libstb-dev libspng-dev libdeflate-dev zlib1g-dev
  libjpeg62-turbo-dev libwebp-dev libgif-dev python3-pil imagemagick webp
  clang-14 libclang-rt-14-dev
  qt6-base-dev xvfb xauth fonts-dejavu-core desktop-file-utils python3 groff-base
  dpkg-dev lintian appstream nlohmann-json3-dev doxygen libxxhash-dev
  liblcms2-dev libexif-dev graphicsmagick
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
