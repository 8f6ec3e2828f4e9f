#!/usr/bin/env bash
# Makes the release packages, for the site the build is configured for (by default
# the demo site, whose server then ships in both packages):
#   build/packages/tavelloq_VERSION-REVISION_amd64.deb   Debian 12 (apt install ./...deb)
#   build/packages/tavelloq-VERSION-windows-x64.zip      the portable Windows program
#   build/packages/tavelloq-VERSION-windows-x64.msi      the Windows installer (per user)
# Further arguments go to both configures, e.g. for another site:
#   scripts/package.sh -DGALLERY_PAGE_BASE=https://pages.example.com -DGALLERY_IMAGE_BASE=https://images.example.com
# Needs the test set of packages (scripts/ensure-deps.sh --test: the cross compilers,
# dpkg-dev, wixl).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TAVELLOQ_JOBS:-$(nproc)}
out=build/packages
mkdir -p "$out"

# Builds without tests or bench: what a user gets and nothing else. As a user's
# build, a compiler's warning stays a warning.
common=(-G Ninja -DTAVELLOQ_BUILD_TESTS=OFF -DTAVELLOQ_BUILD_BENCH=OFF "$@")

echo "== Debian package"
# Debian's own compiler flags (optimisation, hardening), as its packages are built,
# with every hardening feature (also immediate binding, -z now). Given on the command
# line, so that they replace what an earlier configure of the folder cached.
deb_build=build/package-deb
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$deb_build" "${common[@]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
      -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DTAVELLOQ_DEBIAN_LAYOUT=ON >/dev/null
cmake --build "$deb_build" -j "$jobs"
(cd "$deb_build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$deb_build/CMakeCache.txt")
revision=$(sed -n 's/^TAVELLOQ_DEBIAN_REVISION:[A-Z]*=//p' "$deb_build/CMakeCache.txt")
deb=tavelloq_${version}-${revision}_amd64.deb
mv -f "$deb_build/cpack/$deb" "$out/$deb"
rm -rf "$deb_build/cpack/_CPack_Packages"
echo "$out/$deb"

echo "== Windows zip"
win_build=build/package-windows
# Optimised for size (-Os): the smaller build, and it holds as the -O2 one does;
# stripped below.
cmake -S . -B "$win_build" "${common[@]}" -DCMAKE_BUILD_TYPE=MinSizeRel \
      --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$win_build" -j "$jobs"
name=tavelloq-${version}-windows-x64
stage=$win_build/stage
rm -rf "$stage"
cmake --install "$win_build" --prefix "$stage/$name" --component program --strip >/dev/null
rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "../../../$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"

echo "== Windows installer"
# The zip's programs and licence, and the empty file that tells the programs that
# they were installed (they save into the pictures folder then), built by wixl from
# dist/tavelloq.wxs. The zip's README.txt, about a folder of one's own, stays out.
msi_stage=$win_build/msi-stage
rm -rf "$msi_stage"
mkdir -p "$msi_stage"
cp "$stage/$name"/*.exe "$stage/$name/LICENSE.txt" dist/icons/tavelloq.ico "$msi_stage/"
: >"$msi_stage/installed-by-package"
# One product code per version and site, the same in every build of it: Windows
# Installer then knows a package of that version as installed already, and the
# upgrade code, the same for all versions, lets a later version replace it.
page_base=$(sed -n 's/^GALLERY_PAGE_BASE:[A-Z]*=//p' "$win_build/CMakeCache.txt")
image_base=$(sed -n 's/^GALLERY_IMAGE_BASE:[A-Z]*=//p' "$win_build/CMakeCache.txt")
hash=$(printf 'Tavelloq %s %s %s' "$version" "$page_base" "$image_base" | sha1sum | tr a-f A-F)
variant=$(printf '%X' $(((0x${hash:16:1} & 3) | 8)))
product_code="${hash:0:8}-${hash:8:4}-5${hash:13:3}-${variant}${hash:17:3}-${hash:20:12}"
defines=(-D "Version=$version" -D "ProductCode=$product_code" -D Icon=tavelloq.ico)
[[ -f $msi_stage/tavelloq-demo-site.exe ]] && defines+=(-D DemoSite=1)
msi=$name.msi
rm -f "$out/$msi"
(cd "$msi_stage" && wixl -a x64 "${defines[@]}" -o "$OLDPWD/$out/$msi" "$OLDPWD/dist/tavelloq.wxs")
echo "$out/$msi"
