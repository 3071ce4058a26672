#!/usr/bin/env bash
# Builds the Debian package build-package/ostrel_<version>_<arch>.deb: a Release build of the
# two programs (and the modules they load) with Debian's hardening flags (tests and benchmarks left out), packed by cpack,
# which strips the programs and asks dpkg-shlibdeps for the libraries they need.
# PACKAGE_BUILD_DIR chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packaging

build_dir=${PACKAGE_BUILD_DIR:-build-package}
# The flags dpkg-buildpackage would pass, all hardening on; no debug information, which the
# strip would throw away.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linker_flags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" -DCMAKE_MODULE_LINKER_FLAGS="$linker_flags" \
  "${launcher[@]}" \
  -DOSTREL_DEB_PACKAGE=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir"

# One package in the folder: the one of this build.
rm -f "$build_dir"/ostrel_*.deb
(cd "$build_dir" && cpack -G DEB)
deb="$build_dir/ostrel_$(cat "$build_dir/generated/OstrelVersion.txt")_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "package.sh: cpack did not write $deb" >&2
  exit 1
fi
echo "Package: $deb"
