#!/bin/bash
# strict_cost.sh TARVEL_CHECK CORPUS [RUNS]
#
# The time of the strict check against the default check over a corpus
# (corpus.sh builds one): tarvel-check on one thread, links not checked,
# JSON written to /dev/null, RUNS runs of each mode taken in turns. Prints
# the median wall time and the median CPU time (user + system) of each
# mode, and the strict check's extra cost in both; the CPU time is the
# steadier figure on a busy machine.
set -euo pipefail
CHECK=$(realpath "$1")
CORPUS=$2
RUNS=${3:-9}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run() {  # appends "wall cpu" of one run to $TMP/$1
  local mode=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$TMP/time" \
    "$CHECK" --format=json --no-links --jobs 1 "$@" "$CORPUS" >/dev/null 2>&1 || true
  tail -n 1 "$TMP/time" | awk '{ print $1, $2 + $3 }' >>"$TMP/$mode"
}
for _ in $(seq "$RUNS"); do
  run default
  run strict --strict
done
default_wall=$(cut -d' ' -f1 "$TMP/default" | median)
default_cpu=$(cut -d' ' -f2 "$TMP/default" | median)
strict_wall=$(cut -d' ' -f1 "$TMP/strict" | median)
strict_cpu=$(cut -d' ' -f2 "$TMP/strict" | median)
awk -v dw="$default_wall" -v sw="$strict_wall" -v dc="$default_cpu" -v sc="$strict_cpu" \
    -v runs="$RUNS" 'BEGIN {
  printf "median of %d runs, one thread\n", runs
  printf "wall: default %.3f s  strict %.3f s  strict costs %+.1f %%\n", dw, sw, (sw - dw) * 100 / dw
  printf "cpu:  default %.3f s  strict %.3f s  strict costs %+.1f %%\n", dc, sc, (sc - dc) * 100 / dc
}'
