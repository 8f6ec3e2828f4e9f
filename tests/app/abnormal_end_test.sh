#!/usr/bin/env bash
# A crash of either program never ends it with exit code 0: tavelloq-get waiting
# for gallery codes on its input, and the window program on a virtual display,
# are each ended from outside, by a fault signal and abort() on Linux and, for
# the Windows programs (under Wine), by a thread started in them at an address
# without code (end_by_fault.exe), three times each: Wine's just-in-time debugger
# once ended such a program with 0 now and then.
# Usage: abnormal_end_test.sh GET-PROGRAM WINDOW-PROGRAM [END-BY-FAULT.exe]
# The Windows programs need WINE_RUN (cmake/wine-run.sh with its prefix) and
# DISPLAY_STATE (the test run's virtual display, see cmake/virtual-display.sh).
set -euo pipefail
export GET_PROGRAM=$1 WINDOW_PROGRAM=$2 INJECTOR=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK=$work
test_body='
  failures=0
  # Runs the program with an input that stays open, ends it with `how` (a signal
  # name, or fault) once it has been running for a moment, checks its exit code.
  end_by() {
    local how=$1
    shift
    mkfifo "$WORK/input"
    $LAUNCH "$@" <"$WORK/input" >"$WORK/output" 2>&1 &
    local pid=$!
    exec 7>"$WORK/input"
    sleep 3
    if ! kill -0 $pid 2>/dev/null; then
      echo "FAIL: $1 ended before it was ended" >&2; cat "$WORK/output" >&2; failures=$((failures + 1))
    elif [[ $how == fault ]]; then
      $LAUNCH "$INJECTOR" "$(basename "$1")" || failures=$((failures + 1))
    else
      kill -s "$how" $pid
    fi
    local rc=0
    wait $pid || rc=$?
    exec 7>&-
    rm -f "$WORK/input"
    echo "$(basename "$1") after $how: exit code $rc"
    ((rc != 0)) || { echo "FAIL: exit code 0 after $how" >&2; failures=$((failures + 1)); }
  }
  if [[ -n $INJECTOR ]]; then
    for _ in 1 2 3; do
      end_by fault "$GET_PROGRAM" -o "$WORK/saved" -
      end_by fault "$WINDOW_PROGRAM"
    done
  else
    for signal in SEGV ABRT; do
      end_by $signal "$GET_PROGRAM" -o "$WORK/saved" -
      end_by $signal "$WINDOW_PROGRAM"
    done
  fi
  exit $((failures > 0))
'
if [[ -n $INJECTOR ]]; then
  [[ -n ${WINE_RUN:-} && -s ${DISPLAY_STATE:-}/display ]] || { echo "WINE_RUN and DISPLAY_STATE are needed" >&2; exit 1; }
  LAUNCH=$WINE_RUN DISPLAY=$(cat "$DISPLAY_STATE/display") bash -c "$test_body"
else
  command -v xvfb-run >/dev/null || { echo "missing tool: xvfb-run" >&2; exit 1; }
  LAUNCH= xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$test_body"
fi
