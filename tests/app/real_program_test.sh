#!/usr/bin/env bash
# The real program under a virtual X display, against the demo site, driven as a
# user would: type a gallery code, press "爬图下载", wait for the files, close the
# window. Checks the files (byte for byte what the site serves) and the exit
# code; then closes the window in the middle of a longer download and checks
# that the program ends at once with exit code 0, leaving only whole images.
#
# Usage: real_program_test.sh PROGRAM DEMO-SITE [SHORT-CODE [LONG-CODE]]
# KEEP_WORK=1 keeps the work folder (program log, downloaded files) for a look.
# The program must have been built for the demo site's default addresses.
# The Windows program (PROGRAM ending in .exe) runs under Wine: WINE_RUN names
# the command that runs it (cmake/wine-run.sh with its prefix), and the display
# is the virtual one of the test run (DISPLAY_STATE, see cmake/virtual-display.sh)
# instead of one of its own.
# An installed program runs where it is: SAVES_INTO names the folder that then
# gets its Murevo/ (the pictures folder's Tavelloq/); without it the program runs
# as a copy in a folder of its own and saves beside itself.
set -euo pipefail

program=$(realpath "$1")
demo_site=$(realpath "$2")
short_code=${3:-3186}
long_code=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

windows=
[[ $program == *.exe ]] && windows=1
for tool in xvfb-run xdotool cc curl; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
demo_pid=
cleanup() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [[ -n ${KEEP_WORK:-} ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

cc -o "$work/close_window" "$here/real_program/close_window.c" -lX11

# Under the thread sanitizer, Qt's own event dispatcher: GLib's is not instrumented.
[[ -n ${TSAN_OPTIONS:-} ]] && export QT_NO_GLIB=1

# The program folder is the folder of the executable: run a copy in a folder of its own.
mkdir "$work/bin"
if [[ -n ${SAVES_INTO:-} ]]; then
  launched=$program
  saves=$SAVES_INTO
elif [[ -n $windows ]]; then
  cp "$program" "$work/bin/tavelloq.exe"
  launched=$work/bin/tavelloq.exe
  saves=$work/bin
else
  cp "$program" "$work/bin/tavelloq"
  launched=$work/bin/tavelloq
  saves=$work/bin
fi
if [[ -n $windows ]]; then
  [[ -n ${WINE_RUN:-} && -s ${DISPLAY_STATE:-}/display ]] || { echo "WINE_RUN and DISPLAY_STATE are needed for $program" >&2; exit 1; }
  export LAUNCH="$WINE_RUN $launched"
else
  export LAUNCH=$launched
fi

# The program is built for the demo site's fixed ports. When another program holds
# one of them (another run of the demo site included, which may end at any moment),
# the test cannot run here: it skips (exit code 77) instead of failing.
skip() {
  echo "SKIP: $*" >&2
  exit 77
}
for port in 18186 18187; do
  rc=0
  curl -s -m 3 -o /dev/null "http://127.0.0.1:$port/" || rc=$?
  if ((rc != 7)); then
    holder=$(ss -Hltnp "sport = :$port" 2>/dev/null | grep -o 'users:(("[^"]*' | sed 's/users:(("//' | head -1)
    skip "port $port is held by another program${holder:+ ($holder)}; this test needs it free"
  fi
done

"$demo_site" >"$work/demo-site.log" 2>&1 &
demo_pid=$!
page_base=http://127.0.0.1:18186
for _ in $(seq 100); do
  curl -sf -o /dev/null "$page_base/item/$short_code.html" && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if ! curl -sf -o /dev/null "$page_base/item/$short_code.html"; then
  # Taken between the check and the start: by something outside the test.
  grep -q "cannot listen" "$work/demo-site.log" && skip "$(cat "$work/demo-site.log")"
  echo "demo site did not start" >&2
  cat "$work/demo-site.log" >&2
  exit 1
fi

# The image address of a page as the program cuts it: the first image of the image host.
image_of_page() {
  curl -sf "$1" | grep -o '<img src="http://127.0.0.1:18187/[^"]*"' | head -1 | sed 's/<img src="//; s/"$//'
}
count_of_gallery() {
  curl -sf "$page_base/item/$1.html" | sed -n 's/.*<p>图片数量： \([0-9]*\)张<\/p>.*/\1/p' | head -1
}
title_of_gallery() {
  curl -sf "$page_base/item/$1.html" | sed -n 's/.*<h1>\(.*\)<\/h1>.*/\1/p' | head -1
}
page_address() {
  if [[ $2 == 1 ]]; then echo "$page_base/item/$1.html"; else echo "$page_base/item/$1_$2.html"; fi
}

# One run of the program: types `code`, presses the download button, waits
# until `files` images are in the folder, closes the window and prints the
# exit code and the milliseconds from the close to the end of the program.
run_program() {
  local code=$1 files=$2 folder=$3
  export WORK=$work CODE=$code FILES=$files FOLDER=$folder
  local display=(xvfb-run -a -s "-screen 0 1024x768x24")
  if [[ -n $windows ]]; then
    display=(env "DISPLAY=$(cat "$DISPLAY_STATE/display")")
  fi
  "${display[@]}" bash -c '
    set -u
    $LAUNCH >"$WORK/program.log" 2>&1 &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tavelloq V1.0$" | head -1)
    [[ -n $window ]] || { echo "no window" >&2; kill $pid; exit 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" 100 23 click 1      # the address box
    xdotool type --delay 30 "$CODE"
    xdotool mousemove --window "$window" 677 39 click 1      # "爬图下载"
    for _ in $(seq 600); do
      count=$(find "$FOLDER" -maxdepth 1 -name "*.jpg" 2>/dev/null | wc -l)
      (( count >= FILES )) && break
      sleep 0.1
    done
    start=$(date +%s%N)
    "$WORK/close_window" "$window"
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
    if kill -0 $pid 2>/dev/null; then echo "program still running after the close" >&2; kill -9 $pid; fi
    wait $pid
    rc=$?
    echo "$rc $(( ($(date +%s%N) - start) / 1000000 ))"
  '
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 1. A whole gallery.
count=$(count_of_gallery "$short_code")
title=$(title_of_gallery "$short_code")
folder="$saves/Murevo/$title"
read -r rc ms < <(run_program "$short_code" "$count" "$folder")
[[ $rc == 0 ]] || fail "exit code $rc"
for ((page = 1; page <= count; page++)); do
  curl -sf -o "$work/expected.jpg" "$(image_of_page "$(page_address "$short_code" "$page")")"
  cmp -s "$work/expected.jpg" "$folder/$page.jpg" || fail "$title/$page.jpg differs from the site's image"
done
extra=$(find "$saves/Murevo" -type f ! -path "$folder/*" | wc -l)
[[ $extra == 0 ]] || fail "files outside the gallery folder"
echo "downloaded $count images of \"$title\"; exit code $rc"

# 2. Closing the window while a download runs.
if [[ -n $long_code ]]; then
  title=$(title_of_gallery "$long_code")
  folder="$saves/Murevo/$title"
  read -r rc ms < <(run_program "$long_code" 2 "$folder")
  [[ $rc == 0 ]] || fail "exit code $rc after a close during the download"
  ((ms < 2000)) || fail "the program took ${ms} ms to end after the close"
  left=$(find "$folder" -type f | wc -l)
  for file in "$folder"/*; do
    [[ $file == *.jpg ]] || fail "unexpected file $file"
    [[ $(head -c 3 "$file" | od -An -tx1 | tr -d ' ') == ffd8ff ]] || fail "$file is no whole JPEG"
    [[ $(tail -c 2 "$file" | od -An -tx1 | tr -d ' ') == ffd9 ]] || fail "$file is cut off"
  done
  echo "closed during a download of \"$title\" after $left files: exit code $rc in ${ms} ms"
fi

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "real program test passed"
