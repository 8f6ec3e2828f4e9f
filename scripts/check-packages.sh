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
msi=$out/tavelloq-${version}-windows-x64.msi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d)
deb_installed=
cleanup() {
  # A check stopped midway takes the package it installed away again.
  [[ -n $deb_installed ]] && apt-get remove -y -q tavelloq >/dev/null 2>&1
  for prefix in "$work/wine-prefix" "$work/msi-prefix"; do
    [[ -d $prefix ]] && cmake/wine-run.sh "$prefix" --server-stop >/dev/null 2>&1
  done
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
expected+=(./usr/bin/tavelloq-get ./usr/share/man/man1/tavelloq-get.1.gz)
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
# Usage: demo_site_wrapper PREFIX DEMO-SITE.exe WRAPPER
demo_site_wrapper() {
  cat >"$3" <<SCRIPT
#!/usr/bin/env bash
setsid "$PWD/cmake/wine-run.sh" "$1" "$2" "\$@" &
site=\$!
trap 'kill \$site; wait \$site; exit 0' TERM INT
wait \$site
SCRIPT
  chmod +x "$3"
}
demo_site_wrapper "$work/wine-prefix" "$folder/tavelloq-demo-site.exe" "$work/demo-site.sh"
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
cmake/wine-run.sh "$work/wine-prefix" --server-stop

echo "== $msi"
# The installer as a user on Windows has it, in a new prefix with the same English
# locale and display: installed for the user alone, its program downloads gallery 42
# into the pictures folder, then uninstalled: nothing of it may be left but the pictures.
prefix=$work/msi-prefix
wine_run() { cmake/wine-run.sh "$prefix" "$@"; }
# Wine turns Start-menu entries into menu entries of this machine's desktop
# (winemenubuilder); the check leaves the machine alone.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine_run --server-start
user_folder=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
# Wine links the pictures folder to this machine's home folder (or its XDG pictures
# folder): a folder of the prefix's own instead, as on Windows.
if [[ -L $user_folder/Pictures ]]; then
  rm "$user_folder/Pictures"
  mkdir "$user_folder/Pictures"
fi
# The prefix's files, but what changes anyway (temporary files, the web cache, the
# registry's files, checked below) and Windows Installer's own folders, which every
# Windows has.
snapshot() {
  (cd "$prefix" && find . -path ./dosdevices -prune -o -print |
    grep -Ev '/(Temp|temp|INetCache|INetCookies|History)(/|$)|\.reg$' |
    grep -Ev '^\./drive_c/(windows/Installer|users/[^/]*/AppData/Roaming/Microsoft/Installer)$' | sort)
}
snapshot >"$work/msi-before"
msi_windows="Z:$(realpath "$msi" | tr / '\\')"
product=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
installed=$user_folder/AppData/Local/Programs/Tavelloq
menu=$user_folder/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
# The product's key in the list of installed programs, for the user or the machine
# (Wine's reg says that a key is missing on its standard output).
uninstall_entry() {
  local root key
  for root in HKCU HKLM; do
    if key=$(wine_run reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" 2>/dev/null); then
      tr -d '\r' <<<"$key"
    fi
  done
}
# Windows Installer keys its registry by "packed" codes: each part of the code, and
# each of the last eight bytes, with its hexadecimal digits reversed.
packed() {
  local code=${1//[\{\}-]/} result i
  result=$(rev <<<"${code:0:8}")$(rev <<<"${code:8:4}")$(rev <<<"${code:12:4}")
  for ((i = 16; i < 32; i += 2)); do result+=${code:i+1:1}${code:i:1}; done
  echo "$result"
}
upgrade=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')
traces=(-e tavelloq -e "${product//[\{\}]/}" -e "$(packed "$product")" -e "$(packed "$upgrade")")
wine_run msiexec /i "$msi_windows" /qn || fail "msiexec /i ended with exit code $?"
files=$(cd "$installed" 2>/dev/null && ls | sort | tr '\n' ' ')
[[ $files == "LICENSE.txt installed-by-package tavelloq-demo-site.exe tavelloq-get.exe tavelloq.exe " ]] ||
  fail "the install's folder holds: $files"
[[ -f $installed/installed-by-package && ! -s $installed/installed-by-package ]] || fail "no empty installed-by-package"
for entry in "Tavelloq.lnk" "Tavelloq Demo Site.lnk"; do
  [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry"
done
entry=$(uninstall_entry)
[[ $entry == *"DisplayName    REG_SZ    Tavelloq"* && $entry == *"DisplayVersion    REG_SZ    $version"* ]] ||
  fail "no entry for Tavelloq $version in the list of installed programs: $entry"
cmp -s "$user_folder/AppData/Roaming/Microsoft/Installer/$product/tavelloq.ico" dist/icons/tavelloq.ico ||
  fail "the entry in the list of installed programs has no icon"

demo_site_wrapper "$prefix" "$installed/tavelloq-demo-site.exe" "$work/msi-demo-site.sh"
rc=0
WINE_RUN="$PWD/cmake/wine-run.sh $prefix" DISPLAY_STATE=$work/virtual-display \
  SAVES_INTO="$user_folder/Pictures/Tavelloq" \
  tests/app/real_program_test.sh "$installed/tavelloq.exe" "$work/msi-demo-site.sh" 42 || rc=$?
if ((rc == 77)); then
  echo "SKIP: the installed programs did not run (a demo-site port is held)"
elif ((rc != 0)); then
  fail "the installed programs under Wine"
fi
pictures=$(cd "$user_folder/Pictures" && find . -type f | sort)

wine_run msiexec /x "$msi_windows" /qn || fail "msiexec /x ended with exit code $?"
[[ -z $(uninstall_entry) ]] || fail "the list of installed programs keeps its entry"
wine_run --server-stop  # the registry's files are written now
left=$(comm -13 "$work/msi-before" <(snapshot) | grep -v '^\./drive_c/users/[^/]*/Pictures/Tavelloq\(/\|$\)' || true)
[[ -z $left ]] || fail "left after the uninstall:"$'\n'"$left"
left=$(grep -a -i "${traces[@]}" "$prefix"/*.reg || true)
[[ -z $left ]] || fail "the registry keeps Tavelloq:"$'\n'"$left"
# The pictures of the download stay (when it ran).
((rc == 77)) || [[ $(cd "$user_folder/Pictures" && find . -type f | sort) == "$pictures" && -n $pictures ]] ||
  fail "the pictures did not stay"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "packages checked"
