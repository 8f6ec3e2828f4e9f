#!/usr/bin/env bash
# Checks the release packages that scripts/package.sh made (run by scripts/test.sh
# after it): the .deb's metadata, file list and lintian (no errors), its desktop
# entries and metainfo; the zip unpacked into a new folder and a new Wine prefix
# with an English system locale, where its demo site and tavelloq.exe run and a
# gallery downloads beside the program. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package-deb/CMakeCache.txt)
deb=$out/tavelloq_${version}_amd64.deb
zip=$out/tavelloq-${version}-windows-x64.zip
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d)
cleanup() {
  [[ -d $work/wine-prefix ]] && cmake/wine-run.sh "$work/wine-prefix" --server-stop >/dev/null 2>&1
  [[ -d $work/virtual-display ]] && cmake/virtual-display.sh stop "$work/virtual-display"
  [[ -n ${KEEP_WORK:-} ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

echo "== $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tavelloq ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version" ]] || fail "version $(field Version), not $version"
[[ $(field Architecture) == amd64 ]] || fail "architecture $(field Architecture)"
for dependency in libqt6widgets6 libcurl4 libicu72 qt6-qpa-plugins; do
  [[ ", $(field Depends)," == *" $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $(field Depends)"
done
expected=(
  ./usr/bin/tavelloq ./usr/bin/tavelloq-demo-site
  ./usr/share/applications/org.tavelloq.Tavelloq.desktop
  ./usr/share/applications/org.tavelloq.Tavelloq.DemoSite.desktop
  ./usr/share/icons/hicolor/16x16/apps/tavelloq.png ./usr/share/icons/hicolor/32x32/apps/tavelloq.png
  ./usr/share/icons/hicolor/48x48/apps/tavelloq.png ./usr/share/icons/hicolor/256x256/apps/tavelloq.png
  ./usr/share/metainfo/org.tavelloq.Tavelloq.metainfo.xml
  ./usr/share/man/man1/tavelloq.1.gz ./usr/share/man/man1/tavelloq-demo-site.1.gz
  ./usr/share/doc/tavelloq/README.md ./usr/share/doc/tavelloq/copyright
  ./usr/share/doc/tavelloq/changelog.gz
)
# The command-line program, once the project builds it, with its manual page when it brings one.
if dpkg-deb -c "$deb" | grep ' ./usr/bin/tavelloq-get$' >/dev/null; then
  expected+=(./usr/bin/tavelloq-get)
  [[ -f dist/tavelloq-get.1.in ]] && expected+=(./usr/share/man/man1/tavelloq-get.1.gz)
fi
files=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{print $6}' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $files == "$wanted" ]] || fail "file list differs:"$'\n'"$(diff <(echo "$wanted") <(echo "$files"))"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' || fail "files not owned by root"
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work"/deb/usr/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$work"/deb/usr/share/metainfo/*.xml >/dev/null || fail "metainfo"
file "$work/deb/usr/bin/tavelloq" | grep -q 'stripped' && ! file "$work/deb/usr/bin/tavelloq" | grep -q 'not stripped' ||
  fail "the program is not stripped"

echo "== $zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$OLDPWD/$zip")
folder=$work/unpacked/tavelloq-${version}-windows-x64
for file in tavelloq.exe tavelloq-get.exe tavelloq-demo-site.exe README.txt LICENSE.txt; do
  [[ -f $folder/$file ]] || fail "the zip lacks $file"
done
x86_64-w64-mingw32-objdump -h "$folder/tavelloq.exe" | grep -q '\.debug' && fail "tavelloq.exe carries debug information"
# Every program shows its icon and version: the resource types of icon (3), icon group
# (14), version (16) and manifest (24), and the version's texts.
for program in "$folder"/*.exe; do
  types=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/^[0-9a-f]+   Entry: ID:/ {sub(",", "", $4); print $4}' | sort | tr '\n' ' ')
  [[ $types == "0x000003 0x00000e 0x000010 0x000018 " ]] || fail "${program##*/} has the resources $types"
  strings -el "$program" | grep -qx "$version" || fail "${program##*/} lacks the version $version"
done
# Plain text for Notepad: CRLF at the end of every line.
for text in README.txt LICENSE.txt; do
  grep -q $'[^\r]$\|^$' "$folder/$text" && fail "$text has lines without CRLF"
done
# The demo site runs under Wine too, in the same new prefix, as on the user's machine.
# In a session of its own and ended through this wrapper: the Wine process, sent
# the end signal straight from the test's shell, took that shell down with it.
cat >"$work/demo-site.sh" <<SCRIPT
#!/usr/bin/env bash
setsid "$PWD/cmake/wine-run.sh" "$work/wine-prefix" "$folder/tavelloq-demo-site.exe" "\$@" &
site=\$!
trap 'kill \$site; wait \$site; exit 0' TERM INT
wait \$site
SCRIPT
chmod +x "$work/demo-site.sh"
export TAVELLOQ_WINE_LANG=en_US.UTF-8
cmake/virtual-display.sh start "$work/virtual-display"
cmake/wine-run.sh "$work/wine-prefix" --server-start
rc=0
WINE_RUN="$PWD/cmake/wine-run.sh $work/wine-prefix" DISPLAY_STATE=$work/virtual-display \
  tests/app/real_program_test.sh "$folder/tavelloq.exe" "$work/demo-site.sh" 42 || rc=$?
if ((rc == 77)); then
  echo "SKIP: the zip's programs did not run (a demo-site port is held)"
elif ((rc != 0)); then
  fail "the zip's programs under Wine"
fi
# The command-line program of the zip answers in the same prefix, without a display.
get_version=$(cmake/wine-run.sh "$work/wine-prefix" "$folder/tavelloq-get.exe" --version 2>/dev/null |
  tr -d '\r') || true
[[ $get_version == "tavelloq-get $version" ]] || fail "tavelloq-get.exe --version said: $get_version"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "packages checked"
