#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need; with
# --packaging also the tools that make and check the Debian package (scripts/package.sh,
# scripts/check-package.sh), with --windows those of the Windows cross build, with --xsession
# those that take the pictures of the window in an X session. Quick when they
# are already present: apt-get runs only for what is missing.
set -euo pipefail

# python3-phonenumbers: the table bench's Python job parses telephone numbers as ours does;
# golang-go builds the lines bench's Go loop.
# pybind11-dev and python3-dev build the Python package; pytest, NumPy, pandas, Dask and
# distributed test it.
# scdoc and librsvg2-bin (rsvg-convert): the manual pages and the PNG icons that
# `cmake --install` installs.
packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
  libicu-dev
  libcrypt-dev libargon2-dev
  libphonenumber-dev
  python3 python3-phonenumbers golang-go
  pybind11-dev python3-dev python3-pytest python3-numpy python3-pandas python3-dask python3-distributed
  qt6-base-dev libgl-dev libqt6svg6
  libpam0g-dev libpam-wrapper
  clang-14 libclang-rt-14-dev llvm-14
  scdoc librsvg2-bin
)
# The bench's multi-buffer reference exists for x86-64 only.
[ "$(dpkg --print-architecture)" = amd64 ] && packages+=(libipsec-mb-dev)

# cpack's dependency search (dpkg-shlibdeps, file) and the checks of the package.
packaging_packages=(
  gzip dpkg-dev file
  lintian desktop-file-utils appstream man-db
)
# The Windows cross build and its tests under Wine (scripts/build-windows.sh): MinGW-w64 with
# the POSIX thread model, GoogleTest's sources, and 64-bit Wine.
windows_packages=(
  python3 g++-mingw-w64-x86-64-posix googletest wine64
)
# The README's pictures of the window in an X session on screens of laptop sizes: a virtual
# X server, a window manager for the frame, keys and clicks, and the screenshot.
xsession_packages=(
  xvfb openbox xdotool imagemagick x11-utils
)
case "${1-}" in
  "") ;;
  --xsession) packages+=("${xsession_packages[@]}") ;;
  --packaging) packages+=("${packaging_packages[@]}") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
  *)
    echo "usage: $0 [--packaging | --windows | --xsession]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
