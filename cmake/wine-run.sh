#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, which is made on first
# use: wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#   wine-run.sh PREFIX --server-start   keeps one wineserver up for a test run
#   wine-run.sh PREFIX --server-stop    ends it (and whatever still runs in the prefix)
# The prefix runs under the Chinese locale, so that its ANSI code page is 936
# as on the program's users' systems; TAVELLOQ_WINE_LANG names another (the
# package check runs the zip under en_US.UTF-8, as on an English Windows).
set -euo pipefail

prefix=$1
shift

wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver
export WINEPREFIX=$prefix WINEARCH=win64 WINELOADER=$wine_loader WINEDEBUG=-all
export LANG=${TAVELLOQ_WINE_LANG:-zh_CN.UTF-8} LC_ALL=${TAVELLOQ_WINE_LANG:-zh_CN.UTF-8}
# The window tests' virtual display (cmake/virtual-display.sh) beside the prefix
# while a test run holds it, or one given by TAVELLOQ_WINE_DISPLAY; otherwise
# the caller's own.
display_state="$(dirname "$prefix")/virtual-display"
if [[ -n ${TAVELLOQ_WINE_DISPLAY:-} ]]; then
  export DISPLAY=$TAVELLOQ_WINE_DISPLAY
elif [[ -s $display_state/display && -s $display_state/pid ]] && kill -0 "$(cat "$display_state/pid")" 2>/dev/null; then
  export DISPLAY
  DISPLAY=$(cat "$display_state/display")
fi

# The test run's TLS front (cmake/tls-front.sh), for the loopback servers' TLS.
front_state="$(dirname "$prefix")/tls-front"
if [[ -s $front_state/port && -s $front_state/pid ]] && kill -0 "$(cat "$front_state/pid")" 2>/dev/null; then
  export TAVELLOQ_TLS_FRONT
  TAVELLOQ_TLS_FRONT=$(cat "$front_state/port")
fi

mkdir -p "$(dirname "$prefix")"
(
  # One creator at a time: ctest and test discovery start many programs at once.
  flock 9
  if [[ ! -f "$prefix/system.reg" ]]; then
    # No Mono or Gecko, and no display while the prefix is made: their install
    # prompts would wait for a click. No crash dialog later either: a crashing
    # test ends instead of waiting for its time-out.
    env -u DISPLAY -u WAYLAND_DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" \
      "$wine_loader" wineboot.exe -i >/dev/null 2>&1
    "$wine_loader" reg.exe add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f >/dev/null 2>&1
    "$wine_server" -w
  fi
  if [[ ! -f "$prefix/tavelloq-windows.done" ]]; then
    # The window tests' windows get frames of their own, drawn by Wine as on
    # Windows, rather than being left to an X window manager: the tests have none,
    # and without one Wine waits two seconds on every window that goes. The
    # program's window stays an ordinary X window, its client area at the
    # window's place, as a window manager or xdotool expect.
    "$wine_loader" reg add 'HKCU\Software\Wine\AppDefaults\gui_tests.exe\X11 Driver' \
      /v Managed /d N /f >/dev/null 2>&1
    touch "$prefix/tavelloq-windows.done"
  fi
) 9>"$prefix.lock"

case "${1:-}" in
  --server-start)
    # Neither the server nor Wine's own service processes, which the first
    # program of a server starts and which live as long as it does, may hold
    # the output of a test open: ctest would wait for them to the time-out.
    # A server still up (the build's test discovery, an earlier run that was
    # stopped) cannot be made persistent: end it first. The prefix is the
    # build's own, so nothing else runs in it.
    "$wine_server" -k </dev/null >/dev/null 2>&1 || true
    "$wine_server" -w </dev/null >/dev/null 2>&1 || true
    "$wine_server" -p </dev/null >/dev/null 2>&1
    "$wine_loader" cmd.exe /c exit </dev/null >/dev/null 2>&1
    exit 0
    ;;
  --server-stop)
    # Waits until the server is gone, so that a run that follows at once finds
    # no server on its way out.
    "$wine_server" -k || true
    "$wine_server" -w </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
esac
exec "$wine_loader" "$@"
