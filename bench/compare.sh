#!/usr/bin/env bash
# shellcheck disable=SC2016  # command lines in single quotes expand in the bash measure() starts
# Times tarvel-check against HTML Tidy and OpenSP on the same pages, one tool
# after the other, then one job on each core against all cores, then one
# process over all the pages against one process per core, each over a share,
# then shows how tarvel-check's time grows with the size of a site. Prints
# Markdown tables.
#
#   bench/compare.sh [--no-scaling] [DIR]
#   bench/compare.sh [--no-scaling] --usr-share-doc   # the HTML files of /usr/share/doc
#
# Without DIR the pages are a site of PAGES pages made by gen_site.py. The
# scaling table checks generated sites of PAGES and 10 x PAGES pages.
# Environment: PAGES (default 2000), RUNS (runs per figure, the median is
# shown; default 3), TARVEL_CHECK (the binary; default
# build/release/src/tarvel-check, built when missing).
#
# Tidy gets many files per process (xargs); onsgmls gets one file per process,
# since it reads all the files of one call as one document, and only the
# HTML 4.01 pages, against the DTDs of w3c-sgml-lib. Both are told each page's
# declared code where they can read it. tarvel-check also lists the folder and
# checks the links; the others check markup only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
# shellcheck source=bench/release_check.sh
source "$root/bench/release_check.sh"

PAGES=${PAGES:-2000}
RUNS=${RUNS:-3}
TARVEL_CHECK=${TARVEL_CHECK:-$root/build/release/src/tarvel-check}
scaling=1
dir=""
usr_share_doc=0
for arg in "$@"; do
  case $arg in
    --no-scaling) scaling=0 ;;
    --usr-share-doc) usr_share_doc=1 ;;
    -*) echo "usage: $0 [--no-scaling] [DIR | --usr-share-doc]" >&2; exit 2 ;;
    *) dir=$arg ;;
  esac
done

install_missing_packages tidy opensp time
CATALOG=$(find /usr/share/xml/w3c-sgml-lib -name sgml.soc | head -n 1)
[ -n "$CATALOG" ] || { echo "no sgml.soc under /usr/share/xml/w3c-sgml-lib" >&2; exit 1; }
ensure_tarvel_check

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export WORK CATALOG TARVEL_CHECK
JOBS=$(nproc)

# Writes a site of PAGES pages; waits for the disk, so that writing back does
# not slow down the runs that follow.
generate() {  # PAGES FOLDER
  python3 "$root/bench/gen_site.py" "$2" --pages "$1" --seed 1 2>/dev/null
  sync
}

# Writes the lists of pages (NUL-separated) under $WORK: all.GROUP.list and,
# for the HTML 4.01 pages, h401.GROUP.list, GROUP being the declared code
# (sjis, euc, jis, other). Prints: pages, bytes, HTML 4.01 pages, their bytes.
classify() {
  python3 - "$1" "$WORK" <<'EOF'
import os, re, sys

top, work = sys.argv[1:3]
groups = [("sjis", rb"shift_jis|sjis|x-sjis|windows-31j|cp932"), ("euc", rb"euc-jp|x-euc-jp"),
          ("jis", rb"iso-2022-jp")]
charset = re.compile(rb"charset\s*=\s*[\"']?([a-z0-9_-]+)", re.I)
html401 = re.compile(rb"-//W3C//DTD HTML 4\.01", re.I)
lists = {f"{s}.{g}": [] for s in ("all", "h401") for g in ("sjis", "euc", "jis", "other")}
totals = {"all": [0, 0], "h401": [0, 0]}
for folder, dirs, files in os.walk(top):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(folder, name)
        if not name.lower().endswith((".htm", ".html", ".shtml")) or not os.path.isfile(path):
            continue
        with open(path, "rb") as page:
            head = page.read(4096)
        found = charset.search(head)
        declared = found.group(1).lower() if found else b""
        group = next((g for g, names in groups if re.fullmatch(names, declared)), "other")
        for kind in ["all"] + (["h401"] if html401.search(head) else []):
            lists[f"{kind}.{group}"].append(path)
            totals[kind][0] += 1
            totals[kind][1] += os.path.getsize(path)
for key, paths in lists.items():
    with open(os.path.join(work, key + ".list"), "wb") as out:
        out.write(b"".join(os.fsencode(p) + b"\0" for p in paths))
print(*totals["all"], *totals["h401"])
EOF
}

# Runs each command line given through bash RUNS times, in rounds of one run
# of each, so that a loud spell of the machine falls on all of them alike.
# Sets, for the i-th command, `seconds[i]` (the median wall time), `best[i]`
# (the shortest), `rss[i]` (the largest peak resident set of any one process,
# KiB, from /usr/bin/time -v) and `lines[i]` (lines of output of its last run).
measure() {  # COMMAND...
  local commands=("$@") times=() round i start end kib
  seconds=() best=() rss=() lines=()
  for ((round = 0; round < RUNS; round++)); do
    for i in "${!commands[@]}"; do
      start=$EPOCHREALTIME
      /usr/bin/time -v -o "$WORK/time.txt" bash -c "${commands[i]}" >"$WORK/out.$i" 2>&1 || true
      end=$EPOCHREALTIME
      times[i]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') "
      kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
      if ((kib > ${rss[i]:-0})); then rss[i]=$kib; fi
    done
  done
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086  # the times, split into lines
    seconds[i]=$(printf '%s\n' ${times[i]} | sort -g | sed -n "$(((RUNS + 1) / 2))p")
    # shellcheck disable=SC2086
    best[i]=$(printf '%s\n' ${times[i]} | sort -g | head -n 1)
    lines[i]=$(wc -l <"$WORK/out.$i")
  done
}

# One table row from the i-th command of the last measure:
# TOOL PAGES BYTES I [SECONDS-PER-PAGE OF THE BASE].
row() {
  awk -v tool="$1" -v pages="$2" -v bytes="$3" -v base="${5:-0}" -v s="${seconds[$4]}" \
    -v rss="${rss[$4]}" -v lines="${lines[$4]}" 'BEGIN {
      ratio = base > 0 ? sprintf("%.2f", s / pages / base) : "1.00"
      printf "| %s | %d | %.2f | %.0f | %.2f | %s | %.0f | %d |\n",
             tool, pages, s, pages / s, bytes / s / 1e6, ratio, rss / 1024, lines }'
}

# tarvel-check on JOBS threads over SITE, as a command line for measure.
tarvel_check() {  # JOBS SITE
  printf '"$TARVEL_CHECK" --jobs %d %q' "$1" "$2"
}
tidy_all='
  xargs -0 -r tidy -e -q -shiftjis <"$WORK/all.sjis.list"
  xargs -0 -r tidy -e -q -raw <"$WORK/all.euc.list"
  xargs -0 -r tidy -e -q -iso2022 <"$WORK/all.jis.list"
  xargs -0 -r tidy -e -q -utf8 <"$WORK/all.other.list"'
# OpenSP reads no ISO-2022-JP; those pages get its default.
onsgmls_h401='
  export SP_CHARSET_FIXED=YES
  SP_ENCODING=Shift_JIS xargs -0 -r -n 1 onsgmls -s -c "$CATALOG" <"$WORK/h401.sjis.list"
  SP_ENCODING=EUC-JP xargs -0 -r -n 1 onsgmls -s -c "$CATALOG" <"$WORK/h401.euc.list"
  xargs -0 -r -n 1 onsgmls -s -c "$CATALOG" <"$WORK/h401.jis.list"
  SP_ENCODING=UTF-8 xargs -0 -r -n 1 onsgmls -s -c "$CATALOG" <"$WORK/h401.other.list"'

compare_tools() {  # DIR
  local site=$1 pages bytes h401_pages h401_bytes base
  read -r pages bytes h401_pages h401_bytes < <(classify "$site")
  echo "Pages: $site: $pages pages, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB" \
    "($h401_pages HTML 4.01 pages, the ones onsgmls gets). Median of $RUNS runs;" \
    "$JOBS cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)."
  echo
  echo "| tool | pages | seconds | pages/s | MB/s | time/page vs tarvel-check -j1" \
    "| peak RSS MiB | output lines |"
  echo "|---|--:|--:|--:|--:|--:|--:|--:|"
  measure "$(tarvel_check 1 "$site")" "$(tarvel_check "$JOBS" "$site")" "$tidy_all" "$onsgmls_h401"
  base=$(awk -v s="${seconds[0]}" -v p="$pages" 'BEGIN { print s / p }')
  row "tarvel-check --jobs 1" "$pages" "$bytes" 0
  row "tarvel-check --jobs $JOBS" "$pages" "$bytes" 1 "$base"
  row "tidy -e -q (xargs)" "$pages" "$bytes" 2 "$base"
  row "onsgmls -s (HTML 4.01 only)" "$h401_pages" "$h401_bytes" 3 "$base"
  echo
}

scale_row() {  # JOBS PAGES BYTES I [SECONDS OF THE 1x SITE]
  awk -v jobs="$1" -v pages="$2" -v bytes="$3" -v small="${5:-0}" -v s="${seconds[$4]}" \
    -v rss="${rss[$4]}" 'BEGIN {
      ratio = small > 0 ? sprintf("%.2f", s / small) : "1.00"
      printf "| --jobs %d | %d | %.2f | %.0f | %.2f | %s | %.0f |\n",
             jobs, pages, s, pages / s, bytes / s / 1e6, ratio, rss / 1024 }'
}

scaling_table() {
  local small=$WORK/site-1x large=$WORK/site-10x
  local small_pages small_bytes large_pages large_bytes
  generate "$PAGES" "$small"
  generate "$((PAGES * 10))" "$large"
  read -r small_pages small_bytes _ < <(classify "$small")
  read -r large_pages large_bytes _ < <(classify "$large")
  echo "tarvel-check on generated sites of 1x and 10x the pages (median of $RUNS runs):"
  echo
  echo "| tarvel-check | pages | seconds | pages/s | MB/s | time vs 1x | peak RSS MiB |"
  echo "|---|--:|--:|--:|--:|--:|--:|"
  measure "$(tarvel_check 1 "$small")" "$(tarvel_check 1 "$large")" \
    "$(tarvel_check "$JOBS" "$small")" "$(tarvel_check "$JOBS" "$large")"
  scale_row 1 "$small_pages" "$small_bytes" 0
  scale_row 1 "$large_pages" "$large_bytes" 1 "${seconds[0]}"
  scale_row "$JOBS" "$small_pages" "$small_bytes" 2
  scale_row "$JOBS" "$large_pages" "$large_bytes" 3 "${seconds[2]}"
  echo
}

# A virtual machine's cores need not be equally fast, and a one-job run gets
# whichever the system gives it: one job runs on each core in turn, and the
# run on all of them is set against what their speeds add up to.
cores_table() {  # DIR
  local site=$1 cores commands=() i
  read -r -a cores < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')
  for i in "${cores[@]}"; do commands+=("taskset -c $i $(tarvel_check 1 "$site")"); done
  commands+=("$(tarvel_check "$JOBS" "$site")")
  echo "tarvel-check --jobs 1 on each core in turn (taskset), and on all of them" \
    "(median of $RUNS runs):"
  echo
  echo "| run | seconds |"
  echo "|---|--:|"
  measure "${commands[@]}"
  for i in "${!cores[@]}"; do echo "| --jobs 1 on core ${cores[i]} | ${seconds[i]} |"; done
  echo "| --jobs $JOBS | ${seconds[-1]} |"
  echo
  awk -v all="${seconds[-1]}" -v jobs="$JOBS" -v list="${seconds[*]:0:${#cores[@]}}" \
    -v all_best="${best[-1]}" -v list_best="${best[*]:0:${#cores[@]}}" 'BEGIN {
    n = split(list, t, " ")
    for (i = 1; i <= n; i++) { mean += t[i] / n; rate += 1 / t[i] }
    printf "--jobs %d is %.2f times as fast as the mean one-job run (%.3f s). Each at its" \
      " own speed, the cores together could do it in %.3f s at best (%.2f times).\n",
      jobs, mean / all, mean, 1 / rate, mean * rate
    n = split(list_best, t, " ")
    for (i = 1; i <= n; i++) best_mean += t[i] / n
    printf "On the shortest run of each instead of the median: %.2f times (%.3f s against" \
      " %.3f s).\n", best_mean / all_best, all_best, best_mean
  }'
  echo
}

# What the machine itself gives to work spread over its cores: JOBS one-job
# processes side by side, each checking its share of the pages' bytes, against
# one job and JOBS jobs on all of them. Without the link pass, so that each
# process does exactly its share of the work of the one-process runs.
processes_table() {
  local commands=() side_by_side="" k
  python3 - "$WORK" "$JOBS" <<'EOF'
import os, sys

work, jobs = sys.argv[1], int(sys.argv[2])
paths = []
for group in ("sjis", "euc", "jis", "other"):
    with open(os.path.join(work, f"all.{group}.list"), "rb") as listed:
        paths += [p for p in listed.read().split(b"\0") if p]
paths.sort()
with open(os.path.join(work, "shares.list"), "wb") as out:
    out.write(b"".join(p + b"\0" for p in paths))
# Shares of about equal bytes, each in one piece so that it keeps its folders
# together.
sizes = [os.path.getsize(p) for p in paths]
total, ends, done = sum(sizes), [], 0
for i, size in enumerate(sizes):
    done += size
    if len(ends) < jobs - 1 and done * jobs >= total * (len(ends) + 1):
        ends.append(i + 1)
ends += [len(paths)] * (jobs - len(ends))  # a share may be empty
for k in range(jobs):
    share = paths[ends[k - 1] if k > 0 else 0:ends[k]]
    with open(os.path.join(work, f"share.{k}.list"), "wb") as out:
        out.write(b"".join(p + b"\0" for p in share))
EOF
  local check='mapfile -d "" pages <"$WORK/%s.list"
    ((${#pages[@]} == 0)) || "$TARVEL_CHECK" --no-links --jobs %d "${pages[@]}"'
  # shellcheck disable=SC2059  # the format is $check
  commands+=("$(printf "$check" shares 1)" "$(printf "$check" shares "$JOBS")")
  for ((k = 0; k < JOBS; k++)); do
    # shellcheck disable=SC2059
    side_by_side+="( $(printf "$check" "share.$k" 1) ) & "
  done
  commands+=("${side_by_side}wait")
  echo "Without the link pass, on the same pages given as files: one job, $JOBS jobs," \
    "and $JOBS one-job processes side by side, each on about 1/$JOBS of the bytes (median of" \
    "$RUNS runs):"
  echo
  echo "| run | seconds | output lines |"
  echo "|---|--:|--:|"
  measure "${commands[@]}"
  echo "| --jobs 1 | ${seconds[0]} | ${lines[0]} |"
  echo "| --jobs $JOBS | ${seconds[1]} | ${lines[1]} |"
  echo "| $JOBS processes of --jobs 1 | ${seconds[2]} | ${lines[2]} |"
  echo
  awk -v one="${seconds[0]}" -v all="${seconds[1]}" -v apart="${seconds[2]}" -v jobs="$JOBS" \
    -v one_best="${best[0]}" -v all_best="${best[1]}" -v apart_best="${best[2]}" 'BEGIN {
    printf "--jobs %d is %.2f times as fast as one job; %d separate processes are %.2f times" \
      " as fast (on the shortest runs: %.2f and %.2f times).\n", jobs, one / all, jobs,
      one / apart, one_best / all_best, one_best / apart_best
  }'
  echo
}

if [ "$usr_share_doc" = 1 ]; then
  dir=$WORK/usr-share-doc
  mkdir -p "$dir"
  find /usr/share/doc \( -name '*.html' -o -name '*.htm' \) -type f -print0 |
    xargs -0 -r cp --parents -t "$dir"
elif [ -z "$dir" ]; then
  dir=$WORK/site
  generate "$PAGES" "$dir"
fi
compare_tools "$dir"
cores_table "$dir"
processes_table
[ "$scaling" = 0 ] || scaling_table
