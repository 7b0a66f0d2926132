#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the desktop program;
# the arguments are files and folders for its list.
#   ./run.sh              # an empty list
#   ./run.sh ~/www        # with the pages of ~/www listed
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEL_BUILD_TESTS=OFF
cmake --build build/release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): check without a window with build/release/src/tarvel-check PATH..., or start the program on a virtual display with xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/release/src/tarvel "$@"
