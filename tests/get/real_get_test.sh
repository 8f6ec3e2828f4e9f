#!/usr/bin/env bash
# The real tavelloq-get against the demo site on two free ports, as a user runs
# it: without a display, output redirected (so UTF-8 text, one line per page).
# Saves a gallery, is interrupted halfway (SIGINT: exit code 130, only whole
# images left), runs again and fetches only what was missing, runs a third time
# and finds everything there; then --help, a usage error and an unknown gallery;
# last SIGTERM and SIGHUP, which exit with 143 and 129.
#
# Usage: real_get_test.sh PROGRAM DEMO-SITE
# The Windows program (PROGRAM ending in .exe) runs under Wine: WINE_RUN names
# the command that runs it. Wine turns no signal into a console event, so the
# interrupt part is left out there. KEEP_WORK=1 keeps the work folder.
set -euo pipefail

program=$(realpath "$1")
demo_site=$(realpath "$2")
windows=
[[ $program == *.exe ]] && windows=1

work=$(mktemp -d)
demo_pid=
cleanup() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [[ -n ${KEEP_WORK:-} ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [[ -f $log ]] && { echo "--- $log" >&2; tail -5 "$log" >&2; }; done
  exit 1
}

# Two ports nobody listens on, and the site on them (tried again should another
# program hold or take one).
started=
for attempt in 1 2 3 4 5; do
  page_port=$((20000 + RANDOM % 40000))
  image_port=$((page_port + 1))
  if (exec 3<>"/dev/tcp/127.0.0.1/$page_port") 2>/dev/null ||
    (exec 3<>"/dev/tcp/127.0.0.1/$image_port") 2>/dev/null; then
    continue # taken
  fi
  "$demo_site" "$page_port" "$image_port" >"$work/site.log" 2>&1 &
  demo_pid=$!
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$page_port") 2>/dev/null &&
      (exec 3<>"/dev/tcp/127.0.0.1/$image_port") 2>/dev/null; then
      started=1
      break
    fi
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n $started ]] && break
  kill "$demo_pid" 2>/dev/null || true
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=
done
[[ -n $started ]] || fail "the demo site did not start"

sites=(--page-base "http://127.0.0.1:$page_port" --image-base "http://127.0.0.1:$image_port")
run() {
  if [[ -n $windows ]]; then
    $WINE_RUN "$program" "$@"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
  fi
}
out=$work/out
title=城市夜景摄影集\ Night\ City   # gallery 7284, 36 pages
folder=$out/Murevo/$title
# The messages are in English, or in Chinese where the user's language is (the Wine prefix's
# is, as on the program's users' systems).
saved_in() { grep -cE ': saved |页：已保存 ' "$1" || true; }
skipped_in() { grep -cE ': already there |页：已存在（' "$1" || true; }

if [[ -z $windows ]]; then
  # Started straight from here (not through run()), so that the signal reaches it.
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "${sites[@]}" -o "$out" \
    --pace 0.05 7284 >"$work/first.out" 2>"$work/first.err" &
  pid=$!
  for _ in $(seq 200); do
    [[ $(ls "$folder" 2>/dev/null | wc -l) -ge 10 ]] && break
    sleep 0.05
  done
  kill -INT "$pid"
  rc=0
  wait "$pid" || rc=$?
  [[ $rc == 130 ]] || fail "interrupted run: exit code $rc, not 130"
  grep -qE 'not done \(interrupted\)|未完成（被中断）' "$work/first.err" || fail "no summary after the interrupt"
  first=$(ls "$folder" | wc -l)
  [[ $first -ge 10 && $first -lt 36 ]] || fail "$first files after the interrupt"
  [[ $(saved_in "$work/first.err") == "$first" ]] || fail "saved lines and files differ"
  ls -A "$folder" | grep -v '^\.tavelloq-\(gallery\|lock\)$' | grep -qv '^[0-9]*\.jpg$' &&
    fail "a file other than an image and the folder's record and lock: $(ls -A "$folder")"
  grep -qx 'code: 7284' "$folder/.tavelloq-gallery" || fail "no record of the gallery in its folder"
else
  first=0
fi

run "${sites[@]}" -o "$out" --pace 0 7284 >"$work/second.out" 2>"$work/second.err" ||
  fail "second run: exit code $?"
[[ $(saved_in "$work/second.err") == $((36 - first)) ]] || fail "second run fetched more than was missing"
[[ $(skipped_in "$work/second.err") == "$first" ]] || fail "second run did not skip the saved pages"
[[ $(ls "$folder" | wc -l) == 36 ]] || fail "not 36 files"
grep -qE "7284 $title(: |：已保存 )$((36 - first))( saved|（)" "$work/second.err" || fail "no UTF-8 summary with the title"

run "${sites[@]}" -o "$out" 7284 >"$work/third.out" 2>"$work/third.err" || fail "third run: exit code $?"
grep -qE 'all 36 pages were already there|全部 36 页都已存在' "$work/third.err" || fail "third run: not all there"

run --help >"$work/help.out" 2>&1 || fail "--help: exit code $?"
grep -qE '^(Usage: |用法：)tavelloq-get' "$work/help.out" || fail "--help shows no usage"
rc=0
run --no-such-option 7284 >"$work/usage.out" 2>"$work/usage.err" || rc=$?
[[ $rc == 2 ]] || fail "usage error: exit code $rc, not 2"
rc=0
run "${sites[@]}" -o "$out" 99999 >"$work/missing.out" 2>"$work/missing.err" || rc=$?
[[ $rc == 2 ]] || fail "unknown gallery: exit code $rc, not 2"
grep -q 'gallery 99999 not found' "$work/missing.err" || fail "unknown gallery: no clear message"
if [[ -z $windows ]]; then
  # The other signals that end a run give 128 + their number, after the summary.
  for signal in TERM:143 HUP:129; do
    name=${signal%:*}
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "${sites[@]}" \
      -o "$work/$name" --pace 0.2 3186 >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    for _ in $(seq 200); do
      grep -qE ': saved |页：已保存 ' "$work/$name.err" 2>/dev/null && break
      sleep 0.05
    done
    kill -"$name" "$pid"
    rc=0
    wait "$pid" || rc=$?
    [[ $rc == "${signal#*:}" ]] || fail "SIG$name: exit code $rc, not ${signal#*:}"
    grep -qE 'not done \(interrupted\)|未完成（被中断）' "$work/$name.err" || fail "SIG$name: no summary"
  done
fi
echo "ok: $first pages before the interrupt, the rest after it"
