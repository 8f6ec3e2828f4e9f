#!/usr/bin/env bash
# The TLS front of a cross build's test run (tests/support/tls_front/), which
# serves the loopback servers' TLS to the tests under Wine; it runs natively.
#   tls-front.sh start STATE-DIR FRONT-PROGRAM   starts it, keeps its port and process id
#   tls-front.sh stop STATE-DIR                  ends it
# cmake/wine-run.sh hands its port to every program of the test run
# (TAVELLOQ_TLS_FRONT).
set -euo pipefail

action=$1
state=$2
mkdir -p "$state"

stop() {
  if [[ -f $state/pid ]]; then
    kill "$(cat "$state/pid")" 2>/dev/null || true
  fi
  rm -f "$state/pid" "$state/port"
}

case "$action" in
  start)
    stop
    front=${3:?the front program}
    [[ -x $front ]] || { echo "no TLS front at $front (built with the windows preset)" >&2; exit 1; }
    # Detached, so that ctest does not wait for its output.
    setsid "$front" "$state/port" </dev/null >/dev/null 2>"$state/log" &
    echo $! >"$state/pid"
    for _ in $(seq 200); do
      [[ -s $state/port ]] && break
      sleep 0.05
    done
    [[ -s $state/port ]] || { echo "the TLS front did not start:" >&2; cat "$state/log" >&2; stop; exit 1; }
    ;;
  stop) stop ;;
  *) echo "usage: $0 start STATE-DIR FRONT-PROGRAM | stop STATE-DIR" >&2; exit 2 ;;
esac
