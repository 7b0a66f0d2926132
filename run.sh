#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the command-line
# checker: on the given arguments, or on the sample site when there are none.
#   ./run.sh                          # check samples/site/*.html
#   ./run.sh --format=json page.html  # any tarvel-check arguments
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_TESTS=OFF
cmake --build build/release

if [ $# -eq 0 ]; then
  set -- samples/site
fi
exec build/release/src/tarvel-check "$@"
