#!/usr/bin/env bash
# The real program on a virtual X display, started from a shell without a login
# session (no XDG_RUNTIME_DIR): it prints nothing, and when another X client
# destroys its window (xdotool windowclose) it ends with exit code 0, as when
# the window is closed, instead of running on without one.
# Usage: window_destroyed_test.sh PROGRAM
set -euo pipefail
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
export PROGRAM=$1
output=$(mktemp)
trap 'rm -f "$output"' EXIT
export OUTPUT=$output
xvfb-run -a -s "-screen 0 1024x768x24" env -u XDG_RUNTIME_DIR bash -c '
  "$PROGRAM" >"$OUTPUT" 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tavelloq V1.0$" | head -1)
  [[ -n $window ]] || { echo "FAIL: no window" >&2; kill $pid; exit 1; }
  xdotool windowclose "$window"
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "FAIL: still running without its window" >&2; kill -9 $pid; exit 1; fi
  wait $pid
  rc=$?
  [[ $rc == 0 ]] || { echo "FAIL: exit code $rc" >&2; exit 1; }
'
if [[ -s $output ]]; then
  echo "FAIL: the program printed:" >&2
  cat "$output" >&2
  exit 1
fi
echo "window destroyed from outside: exit code 0, nothing printed"
