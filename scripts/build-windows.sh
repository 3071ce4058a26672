#!/usr/bin/env bash
# Cross-builds everything that links no Qt for 64-bit Windows into build-windows/:
# the libraries below the window, ostrel-cli.exe and the test executables, with Debian's MinGW-w64
# (POSIX thread model) and GoogleTest built from Debian's sources. The executables are linked
# statically and run on a Windows without MinGW's DLLs (and under Wine: scripts/test-windows.sh).
# ostrel-bench is left out: its references (OpenSSL, intel-ipsec-mb) and its window mode (Qt)
# have no MinGW build on Debian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64-posix.cmake" \
  -DOSTREL_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DOSTREL_BUILD_UI=OFF -DOSTREL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-windows -j"${BUILD_JOBS:-$(nproc)}"
