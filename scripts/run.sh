#!/usr/bin/env bash
# Builds the program, installs it into a folder of its own outside build/, starts
# the bundled demo site when the build points at it, and runs the program from
# its folder. The program saves its downloads next to itself (Murevo/<gallery
# title>/ in its folder), so they survive rebuilds and `rm -rf build`.
#
#   scripts/run.sh          # on the current display
#   scripts/run.sh --xvfb   # on a virtual display (xvfb-run), e.g. on a machine without one
#
# The program folder is $TAVELLOQ_HOME, by default ~/.local/share/tavelloq.
# TAVELLOQ_JOBS caps the build's parallel jobs (by default one per processor).
#
# The demo site runs as long as a program started by this command runs: each run
# uses the site that is already there or starts it, and the run whose program
# ends last stops it, whichever window closes first.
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

# Only what the program and the demo site need; scripts/test.sh installs the rest.
if [[ $use_xvfb -eq 1 ]]; then
  scripts/ensure-deps.sh --xvfb
else
  scripts/ensure-deps.sh
fi
cmake --preset program >/dev/null
# All of it: the install step below installs every program of the build.
cmake --build --preset program -j "${TAVELLOQ_JOBS:-$(nproc)}"

build=build/program
home=${TAVELLOQ_HOME:-$HOME/.local/share/tavelloq}

# Installs through a staging folder and a rename, so that a copy of the program
# that still runs from the folder keeps its file and a new one can still be put there.
install_program() {
  local stage=$build/install-stage
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" --component program >/dev/null
  mkdir -p "$home"
  cp "$stage/bin/tavelloq" "$home/.tavelloq.new"
  mv -f "$home/.tavelloq.new" "$home/tavelloq"
}
install_program
echo "The program is in $home; it saves the galleries in $home/Murevo/."

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
page_base=$(cache_value GALLERY_PAGE_BASE)
image_base=$(cache_value GALLERY_IMAGE_BASE)
loopback='^http://127\.0\.0\.1:([0-9]+)$'

# What answers on a loopback port: "free" (nothing listens), "pages" or "images"
# (the demo site's page or image host, told by the header it sends with every
# answer), or "other" (something else, also a server that does not answer HTTP).
probe() {
  local rc=0 headers
  headers=$(curl -s -m 3 -D - -o /dev/null "http://127.0.0.1:$1/" 2>/dev/null) || rc=$?
  if ((rc == 7)); then
    echo free
    return
  fi
  local marker
  marker=$(printf '%s\n' "$headers" | tr -d '\r' |
           sed -n 's/^[Xx]-[Tt]avelloq-[Dd]emo-[Ss]ite: *//p' | head -1)
  case $marker in
    pages | images) echo "$marker" ;;
    *) echo other ;;
  esac
}

port_taken() {
  cat >&2 <<EOF
Port $1 is taken by a program that is not the Tavelloq demo site (it does not answer
as the demo site does), so the demo site cannot start there.
Stop that program ('ss -ltnp "sport = :$1"' shows which one it is) and run $0 again,
or build for two free ports and run it again, for instance:
  cmake --preset program -DGALLERY_PAGE_BASE=http://127.0.0.1:28186 -DGALLERY_IMAGE_BASE=http://127.0.0.1:28187
EOF
  exit 1
}

# The shared state of the runs that use the demo site on these ports: a lock, the
# process number of the site when one of them started it, and one file per run
# whose program is running.
state=
users=
lock_state() {
  exec 9>"$state/lock"
  flock 9
}
unlock_state() {
  flock -u 9
  exec 9>&-
}
forget_ended_runs() {
  local user
  for user in "$users"/*; do
    [[ -e $user ]] || continue
    kill -0 "${user##*/}" 2>/dev/null || rm -f "$user"
  done
}

use_demo_site() {
  local page_port=$1 image_port=$2
  state=${XDG_RUNTIME_DIR:-/tmp}/tavelloq-demo-site-$(id -u)-$page_port-$image_port
  users=$state/runs
  mkdir -p "$users"
  lock_state
  forget_ended_runs
  local page image
  page=$(probe "$page_port")
  image=$(probe "$image_port")
  if [[ $page == pages && $image == images ]]; then
    echo "The demo site already runs on ports $page_port and $image_port; using it."
  elif [[ $page == free && $image == free ]]; then
    # A session of its own: a Ctrl-C or a closed terminal of this run does not end
    # the site that other runs may be using.
    setsid "$build/tools/demo-site/tavelloq-demo-site" "$page_port" "$image_port" \
      >"$state/demo-site.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    local started=0
    for _ in $(seq 50); do
      [[ $(probe "$page_port") == pages && $(probe "$image_port") == images ]] && { started=1; break; }
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    if ((started == 0)); then
      echo "The demo site did not start:" >&2
      cat "$state/demo-site.log" >&2
      rm -f "$state/pid"
      unlock_state
      exit 1
    fi
  else
    unlock_state
    [[ $page == pages || $page == free ]] || port_taken "$page_port"
    [[ $image == images || $image == free ]] || port_taken "$image_port"
    cat >&2 <<EOF
Only one of the demo site's two ports answers as the demo site (page host on $page_port:
$page, image host on $image_port: $image): an earlier demo site may be ending.
Wait a moment and run $0 again.
EOF
    exit 1
  fi
  touch "$users/$$"
  unlock_state
}

# After the program: the last run to leave stops the site, when one of the runs started it.
leave_demo_site() {
  [[ -n $state && -e $users/$$ ]] || return 0
  lock_state
  rm -f "$users/$$"
  forget_ended_runs
  if [[ -z $(ls -A "$users") && -f $state/pid ]]; then
    local pid
    pid=$(cat "$state/pid")
    if grep -qs tavelloq-demo-site "/proc/$pid/cmdline"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/pid"
  fi
  unlock_state
}
trap leave_demo_site EXIT
trap "exit 130" INT
trap "exit 143" TERM

if [[ "$page_base" =~ $loopback ]] && page_port=${BASH_REMATCH[1]} &&
   [[ "$image_base" =~ $loopback ]] && image_port=${BASH_REMATCH[1]}; then
  use_demo_site "$page_port" "$image_port"
else
  echo "This build points at $page_base and $image_base, not at the demo site;"
  echo "starting the program only."
fi

if [[ $use_xvfb -eq 1 ]]; then
  # Says where the window is and how to look at it, then runs the program there.
  export PROGRAM=$home/tavelloq
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    echo "The window is on the virtual display $DISPLAY. A screenshot of it (ImageMagick'"'"'s import):"
    echo "  XAUTHORITY=$XAUTHORITY DISPLAY=$DISPLAY import -window root tavelloq.png"
    exec "$PROGRAM"'
else
  "$home/tavelloq"
fi
