#!/usr/bin/env bash
# Builds the Debian package of both programs, build-package/ravelstow_VERSION_ARCH.deb (or in
# $BUILD_DIR), and checks it with lintian. The build uses Debian's hardening flags
# (dpkg-buildflags), installs into /usr, and leaves the tests out; cpack strips the programs
# and computes the dependencies from the linked libraries.
#
#   bash scripts/package.sh
#   sudo apt-get install ./build-package/ravelstow_1.0-1_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
BUILD_DIR=${BUILD_DIR:-build-package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DRAVELSTOW_TESTS=OFF "-DCMAKE_STRIP=$PWD/packaging/strip.sh" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" >&2
rm -f "$BUILD_DIR"/ravelstow_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >&2)
DEB=$(ls "$BUILD_DIR"/ravelstow_*.deb)
# Errors and warnings fail the package; the informational tags are printed.
lintian --info --display-info --fail-on error,warning "$DEB" >&2
echo "$DEB"
