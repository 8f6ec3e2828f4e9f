#!/usr/bin/env bash
# Makes the release packages, for the site the build is configured for (by default
# the demo site, whose server then ships in both packages):
#   build/packages/tavelloq_VERSION-REVISION_amd64.deb   Debian 12 (apt install ./...deb)
#   build/packages/tavelloq-VERSION-windows-x64.zip      the portable Windows program
# Further arguments go to both configures, e.g. for another site:
#   scripts/package.sh -DGALLERY_PAGE_BASE=https://pages.example.com -DGALLERY_IMAGE_BASE=https://images.example.com
# Needs the test set of packages (scripts/ensure-deps.sh --test: the cross compilers, dpkg-dev).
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
