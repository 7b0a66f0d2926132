#!/usr/bin/env bash
# Builds the Debian package of this clone in a fresh Release build folder,
# build/package, with Debian's hardening flags, and checks it with lintian
# (errors fail, warnings are shown). Prints the package's path last.
#   tools/package.sh            JOBS=6 tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_missing_packages

out=build/package
rm -rf "$out"
# Dates in the package (manual pages, changelog, software centre entry) are
# the last commit's, so that two builds of one commit give the same files.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"  # CMake reads no CPPFLAGS: _FORTIFY_SOURCE is there

# Warnings stay warnings here: GCC 12 at -O3 gives false -Wrestrict ones
# inside std::string's operator+, and the Debug build of ./test.sh already
# fails on every warning of Tarvel's own code.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARVEL_BUILD_TESTS=OFF -DTARVEL_BUILD_BENCHMARKS=OFF
cmake --build "$out" ${JOBS:+-j "$JOBS"}
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/tarvel_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
