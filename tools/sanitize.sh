#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc) in build/asan and runs it with CTest; any finding fails its test.
# Extra arguments go to ctest, e.g. tools/sanitize.sh -R CharCode
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_missing_packages

# The library's own checks of indices and iterators too; line tables (-g1)
# are all that the reports need, and build faster than full debug information.
readonly sanitizers="-fsanitize=address,undefined"
readonly flags="$sanitizers -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_WERROR=ON \
  -DTARVEL_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$flags -D_GLIBCXX_ASSERTIONS" \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
cmake --build build/asan

export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" "$@"
