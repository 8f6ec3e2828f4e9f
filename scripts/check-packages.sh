#!/usr/bin/env bash
# Checks the release packages that scripts/package.sh made (run by scripts/test.sh
# after it): the .deb's metadata, file list and lintian (no errors), its desktop
# entries and metainfo; the .deb installed with apt, used by root and by an ordinary
# user (each one's pictures folder gets the gallery) and removed again; the zip unpacked into a new folder and a new Wine prefix
# with an English system locale, where its demo site and tavelloq.exe run and a
# gallery downloads beside the program. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package-deb/CMakeCache.txt)
revision=$(sed -n 's/^TAVELLOQ_DEBIAN_REVISION:[A-Z]*=//p' build/package-deb/CMakeCache.txt)
deb=$out/tavelloq_${version}-${revision}_amd64.deb
zip=$out/tavelloq-${version}-windows-x64.zip
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d)
deb_installed=
cleanup() {
  # A check stopped midway takes the package it installed away again.
  [[ -n $deb_installed ]] && apt-get remove -y -q tavelloq >/dev/null 2>&1
  [[ -d $work/wine-prefix ]] && cmake/wine-run.sh "$work/wine-prefix" --server-stop >/dev/null 2>&1
  [[ -d $work/virtual-display ]] && cmake/virtual-display.sh stop "$work/virtual-display"
  [[ -n ${KEEP_WORK:-} ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT
trap "exit 143" TERM

echo "== $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tavelloq ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version-$revision" ]] || fail "version $(field Version), not $version-$revision"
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
  ./usr/share/icons/hicolor/scalable/apps/tavelloq.svg
  ./usr/share/metainfo/org.tavelloq.Tavelloq.metainfo.xml
  ./usr/share/man/man1/tavelloq.1.gz ./usr/share/man/man1/tavelloq-demo-site.1.gz
  ./usr/share/doc/tavelloq/README.md ./usr/share/doc/tavelloq/copyright
  ./usr/share/doc/tavelloq/changelog.Debian.gz ./usr/share/tavelloq/installed-by-package
  ./usr/share/lintian/overrides/tavelloq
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
lintian -I "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning,info "$deb" >/dev/null 2>&1 || fail "lintian reports something"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work"/deb/usr/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$work"/deb/usr/share/metainfo/*.xml >/dev/null || fail "metainfo"
for program in "$work"/deb/usr/bin/*; do
  name=${program##*/}
  file "$program" | grep -q 'stripped' && ! file "$program" | grep -q 'not stripped' ||
    fail "$name is not stripped"
  readelf -S "$program" | grep -q ' \.comment ' && fail "$name carries a .comment section"
  readelf -d "$program" | grep -Eq 'BIND_NOW|Flags:.* NOW' || fail "$name is not linked with -z now"
done

# The .deb as a user has it: installed with apt, the program used by root and by an
# ordinary user (gallery 3186 into each one's pictures folder, nothing into /usr; see
# tests/app/pictures_folder_test.sh), then removed: nothing of it may be left but the
# pictures. The package is the machine's, so one check at a time does this.
echo "== $deb installed, used and removed"
if [[ $(id -u) != 0 ]]; then
  echo "SKIP: installing the .deb needs root"
elif dpkg-query -W -f='${Status}' tavelloq 2>/dev/null | grep -q ' installed$'; then
  echo "SKIP: a tavelloq package is installed on this machine already; it stays untouched"
else
  exec 8>/tmp/tavelloq-deb-check.lock
  flock 8
  deb_installed=1
  if apt-get install -y -q --no-install-recommends "./$deb" >"$work/apt.log" 2>&1; then
    dpkg-query -L tavelloq >"$work/deb-files"
    rc=0
    chmod 755 "$work"  # the other user enters its home folder below it
    WORK=$work/deb-use tests/app/pictures_folder_test.sh /usr /usr/bin/tavelloq-demo-site 3186 || rc=$?
    if ((rc == 77)); then
      echo "SKIP: the installed programs did not run (a demo-site port is held)"
    elif ((rc != 0)); then
      fail "the installed .deb's program did not save into the pictures folders"
    fi
    saved=$(find "$work/deb-use" -path '*/Tavelloq/Murevo/*' -name '*.jpg' | wc -l)
    apt-get remove -y -q tavelloq >>"$work/apt.log" 2>&1 || fail "apt-get remove failed"
    deb_installed=
    while read -r path; do
      [[ -d $path ]] && [[ $path != /usr/share/tavelloq && $path != /usr/share/doc/tavelloq ]] && continue
      [[ -e $path || -L $path ]] && fail "left after apt-get remove: $path"
    done <"$work/deb-files"
    kept=$(find "$work/deb-use" -path '*/Tavelloq/Murevo/*' -name '*.jpg' | wc -l)
    ((kept == saved)) || fail "$kept of the $saved pictures are left after apt-get remove"
  else
    cat "$work/apt.log" >&2
    fail "apt-get could not install the .deb"
  fi
  flock -u 8
  exec 8>&-
fi

echo "== $zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$OLDPWD/$zip")
folder=$work/unpacked/tavelloq-${version}-windows-x64
for file in tavelloq.exe tavelloq-get.exe tavelloq-demo-site.exe README.txt LICENSE.txt; do
  [[ -f $folder/$file ]] || fail "the zip lacks $file"
done
x86_64-w64-mingw32-objdump -h "$folder/tavelloq.exe" | grep -q '\.debug' && fail "tavelloq.exe carries debug information"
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
