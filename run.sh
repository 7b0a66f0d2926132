#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_TESTS=OFF
cmake --build build/release

# So far Tarvel is its core library (the markup tokenizer, the element tree,
# the text utilities and the pattern matcher); the command-line checker and
# the desktop program that start from here come next.
echo "Built the core library: build/release/src/libtarvel_core.a"
echo "There is no program to start yet; ./test.sh runs the tests."
