#!/usr/bin/env bash
# The real program installed where its user cannot write, as for a system-wide
# install: a folder owned by root, the program run as another user (the tests run
# as root, who may write anywhere). Against the demo site, on a virtual display:
# type a gallery code, press "爬图下载"; the images must arrive in the user's data
# folder ($HOME/.local/share/tavelloq/Murevo/<title>/), byte for byte, and nothing
# beside the program. Skips (exit code 77) when not root, without setpriv, or when
# another program holds a demo-site port.
# Usage: unwritable_folder_test.sh PROGRAM DEMO-SITE [CODE]
# PAGE_PORT and IMAGE_PORT name the site's ports when the program was built for others.
set -euo pipefail

program=$(realpath "$1")
demo_site=$(realpath "$2")
code=${3:-42}
page_port=${PAGE_PORT:-18186}
image_port=${IMAGE_PORT:-18187}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "needs root, to run the program as another user"
for tool in setpriv xvfb-run xdotool curl; do
  command -v "$tool" >/dev/null || skip "missing tool: $tool"
done
user=nobody
id "$user" >/dev/null 2>&1 || skip "no user $user"

work=$(mktemp -d)
demo_pid=
cleanup() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/home" "$work/log"
cp "$program" "$work/bin/tavelloq"
chmod 555 "$work/bin"
chown "$user" "$work/home" "$work/log"

for port in "$page_port" "$image_port"; do
  rc=0
  curl -s -m 3 -o /dev/null "http://127.0.0.1:$port/" || rc=$?
  ((rc == 7)) || skip "port $port is held by another program; this test needs it free"
done
"$demo_site" "$page_port" "$image_port" >"$work/demo-site.log" 2>&1 &
demo_pid=$!
page=http://127.0.0.1:$page_port/item/$code.html
for _ in $(seq 100); do
  curl -sf -o /dev/null "$page" && break
  sleep 0.1
done
curl -sf -o /dev/null "$page" || { cat "$work/demo-site.log" >&2; exit 1; }
title=$(curl -sf "$page" | sed -n 's/.*<h1>\(.*\)<\/h1>.*/\1/p' | head -1)
count=$(curl -sf "$page" | sed -n 's/.*<p>图片数量： \([0-9]*\)张<\/p>.*/\1/p' | head -1)
folder=$work/home/.local/share/tavelloq/Murevo/$title

# -ac: the other user may use the display without root's authority file.
export PROGRAM=$work/bin/tavelloq FOLDER=$folder CODE=$code FILES=$count LOG=$work/log/program.log
xvfb-run -a -s "-screen 0 1024x768x24 -ac" \
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
  env -u XDG_DATA_HOME HOME="$work/home" bash -c '
    "$PROGRAM" >"$LOG" 2>&1 &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tavelloq V1.0$" | head -1)
    [[ -n $window ]] || { echo "no window" >&2; kill $pid; exit 1; }
    xdotool mousemove --window "$window" 100 23 click 1      # the address box
    xdotool type --delay 30 "$CODE"
    xdotool mousemove --window "$window" 677 39 click 1      # "爬图下载"
    for _ in $(seq 600); do
      (( $(find "$FOLDER" -maxdepth 1 -name "*.jpg" 2>/dev/null | wc -l) >= FILES )) && break
      sleep 0.1
    done
    xdotool windowclose "$window"
    wait $pid'

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for ((n = 1; n <= count; n++)); do
  address=$page
  ((n > 1)) && address=http://127.0.0.1:$page_port/item/${code}_$n.html
  image=$(curl -sf "$address" | grep -o "<img src=\"http://127.0.0.1:$image_port/[^\"]*\"" | head -1 | sed 's/<img src="//; s/"$//')
  curl -sf -o "$work/expected.jpg" "$image"
  cmp -s "$work/expected.jpg" "$folder/$n.jpg" || fail "$title/$n.jpg is not the site's image"
done
[[ $(ls -A "$work/bin") == tavelloq ]] || fail "files beside the program: $(ls -A "$work/bin")"
if ((failures > 0)); then
  cat "$work/log/program.log" >&2
  exit 1
fi
echo "downloaded $count images of \"$title\" into the user's data folder"
