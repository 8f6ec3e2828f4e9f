#!/usr/bin/env bash
# Makes the release packages, for the site the build is configured for (by default
# the demo site, whose server then ships in both packages):
#   build/packages/tavelloq_VERSION_amd64.deb            Debian 12 (apt install ./...deb)
#   build/packages/tavelloq-VERSION-windows-x64.zip      the portable Windows program
# Further arguments go to both configures, e.g. for another site:
#   scripts/package.sh -DGALLERY_PAGE_BASE=https://pages.example.com -DGALLERY_IMAGE_BASE=https://images.example.com
# Needs the build's packages (scripts/ensure-deps.sh --test, for the cross compilers).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TAVELLOQ_JOBS:-$(nproc)}
out=build/packages
mkdir -p "$out"

# Release builds without tests or bench: what a user gets and nothing else.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVELLOQ_BUILD_TESTS=OFF -DTAVELLOQ_BUILD_BENCH=OFF
        -DTAVELLOQ_WARNINGS_AS_ERRORS=ON "$@")

echo "== Debian package"
deb_build=build/package-deb
cmake -S . -B "$deb_build" "${common[@]}" -DCMAKE_INSTALL_PREFIX=/usr -DTAVELLOQ_DEBIAN_LAYOUT=ON >/dev/null
cmake --build "$deb_build" -j "$jobs"
(cd "$deb_build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$deb_build/CMakeCache.txt")
deb=tavelloq_${version}_amd64.deb
mv -f "$deb_build/cpack/$deb" "$out/$deb"
rm -rf "$deb_build/cpack/_CPack_Packages"
echo "$out/$deb"

echo "== Windows zip"
win_build=build/package-windows
cmake -S . -B "$win_build" "${common[@]}" --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$win_build" -j "$jobs"
name=tavelloq-${version}-windows-x64
stage=$win_build/stage
rm -rf "$stage"
cmake --install "$win_build" --prefix "$stage/$name" --component program --strip >/dev/null
rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "../../../$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"
