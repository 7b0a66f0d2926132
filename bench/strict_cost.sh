#!/bin/bash
# strict_cost.sh TARVEL_CHECK CORPUS [RUNS]
#
# The time of the strict check against the default check over a corpus
# (corpus.sh builds one): tarvel-check on one thread, links not checked,
# RUNS runs of each mode taken in turns; prints the median wall time of
# each and the strict check's extra cost in percent.
set -euo pipefail
CHECK=$(realpath "$1")
CORPUS=$2
RUNS=${3:-5}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run() {
  local start end
  start=$(date +%s.%N)
  "$CHECK" --format=json --no-links --jobs 1 "$@" "$CORPUS" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
: >/tmp/strict_cost.default
: >/tmp/strict_cost.strict
for _ in $(seq "$RUNS"); do
  run >>/tmp/strict_cost.default
  run --strict >>/tmp/strict_cost.strict
done
default=$(median </tmp/strict_cost.default)
strict=$(median </tmp/strict_cost.strict)
printf 'default %.3f s  strict %.3f s  (median of %d runs, one thread)  strict costs %+.1f %%\n' \
  "$default" "$strict" "$RUNS" "$(echo "($strict - $default) * 100 / $default" | bc -l)"
rm -f /tmp/strict_cost.default /tmp/strict_cost.strict
