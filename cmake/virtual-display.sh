#!/usr/bin/env bash
# A virtual X display for the window tests of a cross build, which run under
# Wine and need a display for their windows (tests only; the program itself uses
# whatever display it is given).
#   virtual-display.sh start STATE-DIR   starts Xvfb, keeps its number and process id
#   virtual-display.sh stop STATE-DIR    ends it
# cmake/wine-run.sh hands the display to every program of the test run.
set -euo pipefail

action=$1
state=$2
mkdir -p "$state"

stop() {
  if [[ -f $state/pid ]]; then
    kill "$(cat "$state/pid")" 2>/dev/null || true
  fi
  rm -f "$state/pid" "$state/display"
}

case "$action" in
  start)
    stop
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
    # Xvfb picks a free display number and writes it to the file; detached, so that
    # ctest does not wait for its output.
    rm -f "$state/number"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/number" \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      [[ -s $state/number ]] && break
      sleep 0.05
    done
    [[ -s $state/number ]] || { echo "Xvfb did not start" >&2; stop; exit 1; }
    echo ":$(tr -d '\n' <"$state/number")" >"$state/display"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE-DIR" >&2; exit 2 ;;
esac
