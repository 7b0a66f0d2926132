#!/usr/bin/env bash
# The HTML5 check against the Nu HTML checker, page verdict by page verdict:
# on minimal pages generated from data/html5-definitions.txt (each element's
# valid and invalid placements, attributes and values; gen_html5_cases.py)
# and, when a corpus is given, on its HTML5 pages. Prints the agreement and
# the kinds of difference (nu_compare.py). Nu runs offline (unshare -n) on
# Debian's JRE; vnu.jar comes from npm without running its scripts.
#
#   bench/nu_compare.sh [CORPUS]   # CORPUS: /work/shared/tools/corpus.sh's folder
#
# Environment: TARVEL_CHECK (default build/release/src/tarvel-check, built
# when missing), NU_DIR (where vnu-jar is installed; default a temporary
# folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
# shellcheck source=bench/release_check.sh
source "$root/bench/release_check.sh"
corpus=${1:-}

install_missing_packages default-jre-headless python3
TARVEL_CHECK=${TARVEL_CHECK:-$root/build/release/src/tarvel-check}
ensure_tarvel_check
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-nu-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
NU_DIR=${NU_DIR:-$WORK/nu}
NU_JAR=$NU_DIR/node_modules/vnu-jar/build/dist/vnu.jar
if [ ! -f "$NU_JAR" ]; then
  mkdir -p "$NU_DIR"
  (cd "$NU_DIR" && npm install --ignore-scripts --no-audit --no-fund --silent vnu-jar >/dev/null)
fi

# Both checkers over one folder of pages; the verdicts side by side.
compare() {  # TITLE FOLDER
  echo "## $1"
  "$TARVEL_CHECK" --no-links --format=json "$2" >"$WORK/tarvel.json" 2>/dev/null || true
  # Nu prints its report on standard error; the pages are local, the network is cut.
  unshare -n java -jar "$NU_JAR" --format json --errors-only --skip-non-html "$2" \
    2>"$WORK/nu.json" >/dev/null || true
  python3 "$root/bench/nu_compare.py" "$WORK/tarvel.json" "$WORK/nu.json"
  echo
}

python3 "$root/bench/gen_html5_cases.py" "$WORK/cases"
compare "Generated pages, one rule each" "$WORK/cases"

if [ -n "$corpus" ] && [ -f "$corpus/MANIFEST.tsv" ]; then
  mkdir -p "$WORK/html5"
  # Nu reads a page as UTF-8 whatever it declares: the UTF-8 HTML5 pages only.
  awk -F'\t' '$3 == "html5" && ($5 == "utf-8" || $5 == "-") {print $1}' "$corpus/MANIFEST.tsv" |
    while read -r page; do
      mkdir -p "$WORK/html5/$(dirname "$page")"
      cp "$corpus/$page" "$WORK/html5/$page"
    done
  compare "The corpus's HTML5 pages ($(find "$WORK/html5" -name '*.html' | wc -l))" "$WORK/html5"
fi
