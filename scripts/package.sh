#!/usr/bin/env bash
# Builds the Debian packages from a build of their own: shared libraries
# that export only their API (no test exports, no tests), installed under
# /usr with the multiarch library folder, compiled and linked with Debian's
# hardening flags (dpkg-buildflags). The packages land in <build>/packages.
#
#   scripts/package.sh [BUILD_DIR]     (default: build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}

# Debian's flags, as debhelper hands them to a build, with every hardening
# feature (fortify, stack protector, relro and immediate binding, PIE); the
# preprocessor's (fortify) go with the compiler's, as CMake reads no
# CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_SHARED_LIBS=ON \
    -DZELM_TEST_EXPORTS=OFF \
    -DQUORVEL_BUILD_TESTS=OFF \
    -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$build" -j "${QUORVEL_PACKAGE_JOBS:-$(nproc)}"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages"

# The shared libraries' packages leave ldconfig to their dpkg trigger:
# without the maintainer scripts that CPack adds to call it as well.
for package in "$build"/packages/libzelm*[0-9]_*.deb; do
    unpacked=$(mktemp -d)
    dpkg-deb -R "$package" "$unpacked"
    rm -f "$unpacked/DEBIAN/postinst" "$unpacked/DEBIAN/postrm"
    dpkg-deb --root-owner-group -Zxz -b "$unpacked" "$package" > /dev/null
    rm -rf "$unpacked"
done
