#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# Extra arguments go to ctest, e.g. ./test.sh -R TokenizerTest
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing_packages

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_WERROR=ON
cmake --build build/debug
ctest --test-dir build/debug --output-on-failure -j "$(nproc)" "$@"
