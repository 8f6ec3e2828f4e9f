#!/usr/bin/env bash
# Installs the Debian packages that are missing, in two sets:
#   scripts/ensure-deps.sh            the run set: building and running the program
#                                     and the demo site (scripts/run.sh)
#   scripts/ensure-deps.sh --xvfb     the run set and a virtual display (run.sh --xvfb)
#   scripts/ensure-deps.sh --test     everything the tests, the Windows build under
#                                     Wine and the packages need (scripts/test.sh)
# Further arguments name more packages (the screenshot scripts' tools).
# Quiet and quick when everything is there; otherwise apt-get shows its progress.
set -euo pipefail

# The program (Qt, libcurl, ICU, libxcb), the demo site (cpp-httplib, Qt's image
# classes), run.sh's probe of the demo site (curl) and a font with Chinese glyphs.
run_set=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-image-formats-plugins
  libcurl4-openssl-dev libicu-dev libxcb1-dev libcpp-httplib-dev
  curl fonts-wqy-microhei
)
xvfb_set=(xvfb xauth)
test_set=(
  libssl-dev libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format
  openssl xdotool libx11-dev x11-utils
  # The Windows build: cross compilers, GoogleTest's sources, Wine, the locales.
  mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64 locales
  # Wine's own fonts (the window frame's symbols among them).
  fonts-wine
  # The packages and their checks (scripts/package.sh, scripts/check-packages.sh).
  dpkg-dev lintian desktop-file-utils appstream unzip
  # The Windows installer: wixl builds it, msitools reads it back.
  wixl msitools
)

packages=("${run_set[@]}")
test_wanted=0
extra=()
for argument in "$@"; do
  case $argument in
    --test) test_wanted=1; packages+=("${xvfb_set[@]}" "${test_set[@]}") ;;
    --xvfb) packages+=("${xvfb_set[@]}") ;;
    *) extra+=("$argument") ;;
  esac
done
packages+=(${extra[@]+"${extra[@]}"})

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing and installing them needs root:" >&2
    echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale: 936 under zh_CN.UTF-8, as on the
# program's users' systems; the package check runs the zip under en_US.UTF-8, as
# on an English Windows.
if ((test_wanted)); then
  for wanted in zh_CN en_US; do
    locale -a 2>/dev/null | grep -qix "$wanted\.utf-\?8" && continue
    echo "Generating the $wanted.UTF-8 locale"
    if ! grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$wanted.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen >/dev/null
  done
fi
