# shellcheck shell=bash
# The benchmark scripts' tarvel-check: built in Release into build/release
# when $TARVEL_CHECK does not exist yet. Sourced, not run; needs $root.
ensure_tarvel_check() {
  [ -x "$TARVEL_CHECK" ] && return 0
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTARVEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build/release" --target tarvel-check
}
