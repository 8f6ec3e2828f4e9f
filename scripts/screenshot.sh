#!/usr/bin/env bash
# Takes docs/screenshot.png: the program on a virtual display against the demo
# site, after loading gallery 3186, with the pointer resting on the picture.
# Needs xdotool, ImageMagick's import and the Openbox window manager (for the
# window's frame and caption); installs them when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh --test imagemagick openbox

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavelloq tavelloq-demo-site
build=build/default

"$build/tools/demo-site/tavelloq-demo-site" >/dev/null &
demo_pid=$!
trap 'kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null http://127.0.0.1:18186/ && break
  sleep 0.1
done

mkdir -p docs
export PROGRAM="$build/app/tavelloq" OUTPUT="$PWD/docs/screenshot.png"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -eu
  openbox >/dev/null 2>&1 &
  sleep 1
  "$PROGRAM" >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tavelloq V1.0$" | head -1)
  xdotool mousemove --window "$window" 200 23 click 1   # the address box
  xdotool type --delay 30 3186
  xdotool mousemove --window "$window" 565 39 click 1   # "访问预览"
  sleep 2
  xdotool mousemove --window "$window" 600 250          # rest on the picture: its tooltip
  sleep 2
  # The outer rectangle of the window, frame included.
  import -window root -crop 746x467+50+50 +repage "$OUTPUT"
  kill "$pid"
'
echo "wrote docs/screenshot.png"
