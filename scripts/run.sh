#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts footprep in demo/ with
# the demo's face and mask bitmaps at hand. Without a display it runs foot, the
# command-line twin, on the demo's files and says where the results went.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOT_BUILD_APP=ON > /dev/null
cmake --build build/plain -j "$(nproc)"
[ -f demo/Skin/bk.bmp ] || python3 scripts/make_demo.py demo
mkdir -p demo/Output

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: the tool's job from the command line instead, on the demo's files.
  cd demo
  foot=$root/build/plain/cli/foot
  "$foot" compose face.bmp mask.bmp -o Output/foot.f --background Skin/bk.bmp \
    --preview Output/preview.png
  "$foot" convert Output/foot.f Output/foot.png
  "$foot" info Output/foot.f Output/foot.png Output/preview.png
  cat <<MSG

There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so foot, the
command-line twin of footprep, did the "Output" job on demo/face.bmp and demo/mask.bmp
(average channel):

  the foot:     $root/demo/Output/foot.f
  as a PNG:     $root/demo/Output/foot.png
  the preview:  $root/demo/Output/preview.png   (the foot over demo/Skin/bk.bmp at 10, 10)

See 'build/plain/cli/foot --help' for more. To open footprep's window instead, run it
under a virtual X server:

  xvfb-run -a bash scripts/run.sh        # xvfb-run comes with Debian's xvfb package

or log in to a desktop session and run this command again.
MSG
  exit 0
fi

echo "Starting footprep in $root/demo: press \"Face\" and pick demo/face.bmp, \"Mask\" and"
echo "pick demo/mask.bmp, then \"Output\"; the foot goes to demo/Output/foot.f."
cd demo
exec "$root/build/plain/app/footprep"
