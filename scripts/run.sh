#!/usr/bin/env bash
# Builds the program, starts the bundled demo site in the background, runs the
# program against it and stops the site again when the window closes.
#
#   scripts/run.sh          # on the current display
#   scripts/run.sh --xvfb   # on a virtual display (xvfb-run), e.g. on a machine without one
set -euo pipefail
cd "$(dirname "$0")/.."

use_xvfb=0
case "${1:-}" in
  "") ;;
  --xvfb) use_xvfb=1 ;;
  *) echo "usage: $0 [--xvfb]" >&2; exit 2 ;;
esac

if [[ $use_xvfb -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window cannot be shown." >&2
  echo "Run this from a desktop session, or use '$0 --xvfb' for a virtual display." >&2
  exit 1
fi

scripts/ensure-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavelloq tavelloq-demo-site

build=build/default
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
page_base=$(cache_value GALLERY_PAGE_BASE)
image_base=$(cache_value GALLERY_IMAGE_BASE)
loopback='^http://127\.0\.0\.1:([0-9]+)$'

demo_pid=
stop_demo_site() {
  if [[ -n "$demo_pid" ]]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
}
trap stop_demo_site EXIT
trap "exit 130" INT
trap "exit 143" TERM

start_demo_site() {
  if curl -s -o /dev/null "$page_base/"; then
    echo "Something already answers at $page_base; using it as the site."
    return
  fi
  "$build/tools/demo-site/tavelloq-demo-site" "$1" "$2" &
  demo_pid=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null "$page_base/" && return
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "The demo site did not start (are its ports $1 and $2 taken?)." >&2
  exit 1
}

if [[ "$page_base" =~ $loopback ]] && page_port=${BASH_REMATCH[1]} &&
   [[ "$image_base" =~ $loopback ]] && image_port=${BASH_REMATCH[1]}; then
  start_demo_site "$page_port" "$image_port"
else
  echo "This build points at $page_base and $image_base, not at the demo site;"
  echo "starting the program only."
fi

program=("$build/app/tavelloq")
if [[ $use_xvfb -eq 1 ]]; then
  program=(xvfb-run -a -s "-screen 0 1024x768x24" "${program[@]}")
fi
"${program[@]}"
