#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Windows program under Wine on a virtual
# display against the demo site, after loading gallery 3186, with the pointer
# resting on the picture. Needs the windows and default presets' builds (for
# tavelloq.exe and the demo site), ImageMagick's import and the Openbox window
# manager (for the window's frame and caption); installs them when missing.
# NO_LOAD=1 takes the window as it starts instead, before any gallery is loaded.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh --test imagemagick openbox

for preset in default windows; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset default -j "$(nproc)" --target tavelloq-demo-site
cmake --build --preset windows -j "$(nproc)" --target tavelloq

build/default/tools/demo-site/tavelloq-demo-site >/dev/null &
demo_pid=$!
trap 'kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null http://127.0.0.1:18186/ && break
  sleep 0.1
done

mkdir -p docs
export NO_LOAD=${NO_LOAD:-} PROGRAM="$PWD/build/windows/app/tavelloq.exe" OUTPUT="$PWD/docs/screenshot-windows.png"
export WINE_RUN="$PWD/cmake/wine-run.sh $PWD/build/windows/wine-prefix"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -eu
  openbox >/dev/null 2>&1 &
  sleep 1
  # wine-run.sh runs programs headless unless told of a display: this one.
  TAVELLOQ_WINE_DISPLAY=$DISPLAY $WINE_RUN "$PROGRAM" >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Tavelloq V1.0$" | head -1)
  if [[ -z $NO_LOAD ]]; then
    xdotool mousemove --window "$window" 200 23 click 1   # the address box
    xdotool type --delay 30 3186
    xdotool mousemove --window "$window" 565 39 click 1   # "访问预览"
    sleep 3
  fi
  xdotool mousemove --window "$window" 600 250          # rest on the picture: its tooltip
  sleep 2
  # The outer rectangle of the window, frame included.
  import -window root -crop 746x467+50+50 +repage "$OUTPUT"
  kill "$pid"
'
echo "wrote docs/screenshot-windows.png"
