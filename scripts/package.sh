#!/usr/bin/env bash
# Makes the Debian packages (footprep and libfoot-dev) in build/package with Debian's
# hardening flags, checks them with lintian and appstreamcli, checks that apt can
# install them with their dependencies, unpacks them into a scratch root and runs foot
# and the window from there. Usage: bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
out=build/package

CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DFOOT_BUILD_APP=ON -DFOOT_BUILD_TESTS=OFF -DFOOT_WERROR=ON > /dev/null
cmake --build "$out" -j "$(nproc)"
rm -f "$out"/*.deb
(cd "$out" && cpack -G DEB > /dev/null)
debs=("$out"/*.deb)
echo "made: ${debs[*]}"

echo "== lintian"
lintian --fail-on error,warning "${debs[@]}"
echo "lintian finds no error or warning"

echo "== AppStream metainfo"
appstreamcli validate --no-net app/footprep.metainfo.xml

echo "== apt can install them with their dependencies"
apt-get install --simulate -qq "${debs[@]/#/$root/}" > /dev/null
echo "apt would install them"

echo "== the installed files run"
scratch=$out/root
rm -rf "$scratch"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$scratch"; done
"$scratch/usr/bin/foot" --help > /dev/null
[ -f "$scratch/usr/share/footprep/Skin/bk.bmp" ] || { echo "no background for --user-folder"; exit 1; }
pc_formats=$(find "$scratch" -name foot-formats.pc)
[ -n "$pc_formats" ] || { echo "no foot-formats.pc in libfoot-formats-dev"; exit 1; }
pkg_config_path=$(dirname "$(find "$scratch" -name foot.pc)")
[ -n "$pkg_config_path" ] || { echo "no foot.pc in libfoot-dev"; exit 1; }
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$scratch/usr/bin/footprep" || status=$?
# The window runs until it is closed: still up after 3 s (timeout's 124) is a pass.
[ "$status" -eq 124 ] || { echo "footprep ended with status $status"; exit 1; }
echo "foot --help and the window ran from the unpacked packages"
