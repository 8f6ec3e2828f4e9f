#!/usr/bin/env bash
# The real program where it saves into the user's pictures folder: installed by
# `cmake --install` into a prefix of its own (which lays down the package's marker),
# run by root and by an ordinary user, and a copy in a folder its user cannot write.
# Against the demo site, on a virtual display: type a gallery code, press "爬图下载";
# the images must arrive byte for byte in PICTURES/Tavelloq/Murevo/<title>/ (root's
# pictures folder named by user-dirs.dirs, the user's the missing ~/Pictures, made
# for them), and nothing may be written into the prefix or beside the copy. Skips
# (exit code 77) when not root, without setpriv, or when another program holds a
# demo-site port.
# Usage: pictures_folder_test.sh BUILD-FOLDER|PREFIX DEMO-SITE [CODE]
# Given an install prefix that holds the program already (/usr for the installed
# .deb), it runs that program instead, and watches only its share/tavelloq/ and the
# place of a Murevo/ in its bin/ (other programs may be installed meanwhile).
# PAGE_PORT and IMAGE_PORT name the site's ports when the program was built for others;
# WORK names a work folder to use and keep (the homes with their pictures).
set -euo pipefail

place=$(realpath "$1")
demo_site=$(realpath "$2")
code=${3:-42}
page_port=${PAGE_PORT:-18186}
image_port=${IMAGE_PORT:-18187}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "needs root, to run the program as root and as another user"
for tool in setpriv xvfb-run xdotool curl cmake; do
  command -v "$tool" >/dev/null || skip "missing tool: $tool"
done
user=nobody
id "$user" >/dev/null 2>&1 || skip "no user $user"

work=${WORK:-$(mktemp -d)}
demo_pid=
cleanup() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [[ -n ${WORK:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"
chmod 755 "$work"

if [[ -f $place/CMakeCache.txt ]]; then
  prefix=$work/prefix
  cmake --install "$place" --prefix "$prefix" --component program >/dev/null
  chmod -R go-w,a+rX "$prefix"
  watched=("$prefix")
else
  prefix=$place
  watched=("$prefix/share/tavelloq")
  [[ -e $prefix/bin/Murevo ]] && { echo "FAIL: $prefix/bin/Murevo is there before the test" >&2; exit 1; }
fi
[[ -f $prefix/share/tavelloq/installed-by-package ]] || { echo "FAIL: no marker installed" >&2; exit 1; }
find "${watched[@]}" | sort >"$work/prefix-before"
# A copy of the user's own in a folder only root may write.
mkdir "$work/bin"
cp "$prefix/bin/tavelloq" "$work/bin/tavelloq"
chmod 555 "$work/bin"
mkdir "$work/log"
chmod 777 "$work/log"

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
curl -sf -o /dev/null "$page" || {
  grep -q "cannot listen" "$work/demo-site.log" && skip "$(cat "$work/demo-site.log")"
  cat "$work/demo-site.log" >&2
  exit 1
}
title=$(curl -sf "$page" | sed -n 's/.*<h1>\(.*\)<\/h1>.*/\1/p' | head -1)
count=$(curl -sf "$page" | sed -n 's/.*<p>图片数量： \([0-9]*\)张<\/p>.*/\1/p' | head -1)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# One run: PROGRAM as USER (root or $user) with the home folder HOME, downloading the
# gallery; then its images are checked in PICTURES/Tavelloq/Murevo/<title>/.
run_program() {
  local as=$1 home=$2 pictures=$3 name=$4
  export PROGRAM=$5 FOLDER=$pictures/Tavelloq/Murevo/$title CODE=$code FILES=$count
  export LOG=$work/log/$name.log
  local become=()
  [[ $as == root ]] || become=(setpriv --reuid="$as" --regid="$(id -g "$as")" --clear-groups)
  # -ac: the other user may use the display without root's authority file.
  xvfb-run -a -s "-screen 0 1024x768x24 -ac" "${become[@]}" \
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" bash -c '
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
      wait $pid' || fail "$name: the run failed"
  local n address image
  for ((n = 1; n <= count; n++)); do
    address=$page
    ((n > 1)) && address=http://127.0.0.1:$page_port/item/${code}_$n.html
    image=$(curl -sf "$address" | grep -o "<img src=\"http://127.0.0.1:$image_port/[^\"]*\"" | head -1 | sed 's/<img src="//; s/"$//')
    curl -sf -o "$work/expected.jpg" "$image"
    cmp -s "$work/expected.jpg" "$FOLDER/$n.jpg" || fail "$name: $FOLDER/$n.jpg is not the site's image"
  done
  ((failures == 0)) || cat "$LOG" >&2
  echo "$name: $count images of \"$title\" in $FOLDER"
}

# Root's pictures folder as the desktop names it, in a language of its own.
mkdir -p "$work/root-home/.config"
echo 'XDG_PICTURES_DIR="$HOME/图片"' >"$work/root-home/.config/user-dirs.dirs"
run_program root "$work/root-home" "$work/root-home/图片" "installed, run by root" "$prefix/bin/tavelloq"
for name in installed portable; do
  mkdir "$work/home-$name"
  chown "$user" "$work/home-$name"
done
run_program "$user" "$work/home-installed" "$work/home-installed/Pictures" "installed, run by a user" \
  "$prefix/bin/tavelloq"
run_program "$user" "$work/home-portable" "$work/home-portable/Pictures" \
  "a copy in a folder its user cannot write" "$work/bin/tavelloq"

find "${watched[@]}" | sort >"$work/prefix-after"
cmp -s "$work/prefix-before" "$work/prefix-after" ||
  fail "written into the prefix: $(diff "$work/prefix-before" "$work/prefix-after" | grep '^>')"
[[ -e $prefix/bin/Murevo ]] && fail "written into the prefix: $prefix/bin/Murevo"
[[ $(ls -A "$work/bin") == tavelloq ]] || fail "files beside the copy: $(ls -A "$work/bin")"
((failures == 0)) || exit 1
echo "pictures folder test passed"
