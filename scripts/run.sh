#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts footprep in demo/ with
# the demo's face and mask bitmaps at hand. Without a display it says how to get one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOT_BUILD_APP=ON > /dev/null
cmake --build build/plain -j "$(nproc)"
[ -f demo/Skin/bk.bmp ] || python3 scripts/make_demo.py demo
mkdir -p demo/Output

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<MSG
footprep is built, but there is no display to open its window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Run it under a virtual X server instead:

  xvfb-run -a bash scripts/run.sh        # xvfb-run comes with Debian's xvfb package

or log in to a desktop session and run this command again.
MSG
  exit 1
fi

echo "Starting footprep in $root/demo: press \"Face\" and pick demo/face.bmp, \"Mask\" and"
echo "pick demo/mask.bmp, then \"Output\"; the foot goes to demo/Output/foot.f."
cd demo
exec "$root/build/plain/app/footprep"
