#!/usr/bin/env bash
# Runs the README's run command as a newcomer does, from this tree: `scripts/run.sh
# --xvfb` with a fresh TAVELLOQ_HOME. Waits for the program's window on the virtual
# display, checks that the window tells its desktop entry and carries an icon, closes
# it as a window manager's close button does (WM_DELETE_WINDOW), and checks that the
# command ends with exit code 0 and leaves neither the program, nor the demo site,
# nor the virtual display running. Run by scripts/test.sh.
# Skips (exit code 0, saying so) when another program holds the demo site's ports,
# as the real-program tests do; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

page_port=18186
image_port=18187
skip() {
  echo "SKIP: $*"
  exit 0
}
for port in "$page_port" "$image_port"; do
  rc=0
  curl -s -m 3 -o /dev/null "http://127.0.0.1:$port/" || rc=$?
  ((rc == 7)) || skip "port $port is held by another program; the run command's check needs it free"
done

work=$(mktemp -d)
run_pid=
cleanup() {
  [[ -n $run_pid ]] && kill "$run_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cc -o "$work/close_window" tests/app/real_program/close_window.c -lX11
log=$work/run.log
mkdir "$work/home"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
give_up() {
  echo "FAIL: $*; the run command said:" >&2
  cat "$log" >&2
  exit 1
}

TAVELLOQ_HOME=$work/home scripts/run.sh --xvfb >"$log" 2>&1 &
run_pid=$!

# The build comes first and takes as long as it takes; the command either shows
# where the window is or ends.
until grep -q '^  XAUTHORITY=.* DISPLAY=.* import ' "$log"; do
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 1
done
if ! grep -q '^  XAUTHORITY=.* DISPLAY=.* import ' "$log"; then
  wait "$run_pid" && rc=0 || rc=$?
  run_pid=
  grep -q "is taken by a program\|Only one of the demo site's two ports" "$log" &&
    skip "another program took a demo-site port meanwhile"
  give_up "no virtual display (exit code $rc)"
fi
grep -q "already runs on ports" "$log" && skip "another run's demo site took the ports meanwhile"
line=$(grep -m1 '^  XAUTHORITY=.* DISPLAY=.* import ' "$log")
export XAUTHORITY DISPLAY
XAUTHORITY=$(sed 's/^ *XAUTHORITY=\([^ ]*\) .*/\1/' <<<"$line")
DISPLAY=$(sed 's/.* DISPLAY=\([^ ]*\) .*/\1/' <<<"$line")
display_server=$(cat "/tmp/.X${DISPLAY#:}-lock" 2>/dev/null | tr -d ' ') || true
site_state=${XDG_RUNTIME_DIR:-/tmp}/tavelloq-demo-site-$(id -u)-$page_port-$image_port
site=$(cat "$site_state/pid" 2>/dev/null) || true

# The program's window starts within the program's own page deadline at the most.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tavelloq V1.0$' | head -1) || true
[[ -n $window ]] || give_up "no window on $DISPLAY"
program=$(xdotool getwindowpid "$window" 2>/dev/null) || true
[[ -n $program && -n $site && -n $display_server ]] ||
  give_up "program ($program), demo site ($site) or display ($display_server) not found"

# The window belongs to its menu entry: its class is the entry's StartupWMClass, and it
# carries its icon (here the built-in one: this copy is not installed).
entry_class=$(sed -n 's/^StartupWMClass=//p' dist/org.tavelloq.Tavelloq.desktop)
window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
[[ -n $entry_class && $window_class == "$entry_class" ]] ||
  fail "window class \"$window_class\", the desktop entry's StartupWMClass \"$entry_class\""
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (' || fail "the window has no icon"

"$work/close_window" "$window" || fail "the close request could not be sent"
# The program ends at once; the demo site gets five seconds to stop, the display less.
for _ in $(seq 300); do
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$run_pid" 2>/dev/null; then
  give_up "the run command did not end within 30 s of the close"
fi
wait "$run_pid" && rc=0 || rc=$?
run_pid=
((rc == 0)) || fail "exit code $rc after the close"
# xvfb-run ends its display server without waiting for it: a few seconds for it to go.
for what in "program:$program" "demo site:$site" "virtual display:$display_server"; do
  for _ in $(seq 100); do
    kill -0 "${what##*:}" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "${what##*:}" 2>/dev/null && fail "the ${what%:*} (process ${what##*:}) still runs"
done
[[ -x $work/home/tavelloq ]] || fail "no program in TAVELLOQ_HOME"

if ((failures > 0)); then
  cat "$log" >&2
  exit 1
fi
echo "run command checked: the window showed, closed with exit code 0, nothing left running"
