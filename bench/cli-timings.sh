#!/bin/sh
# Times whole quillmark-doc runs, as a user waits for them: `document` in the formats pdf, html
# (the web reference), html-site, html-pages (the printed pages in one file) and txt, and `dump`
# of one library, each RUNS times, and prints the median wall time and
# peak memory of each. The hives go to a fresh folder on a memory file system when there is one,
# so that the disk's flushes of the settings store do not hide the work measured here.
#
#     bench/cli-timings.sh [LIBRARY] [RUNS] [QUILLMARK_DOC]
#
# LIBRARY defaults to Wine's mshtml.tlb, RUNS to 5, QUILLMARK_DOC to build/cli/quillmark-doc.
set -eu
cd "$(dirname "$0")/.."
library=${1:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/mshtml.tlb}
runs=${2:-5}
doc=${3:-build/cli/quillmark-doc}
[ -f "$library" ] || { echo "cli-timings: $library not found" >&2; exit 1; }
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/quillmark-timings.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QUILLMARK_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen
mkdir -p "$QUILLMARK_REGISTRY_DIR"

# time_runs NAME COMMAND...: RUNS runs after one not counted; median seconds and kilobytes.
time_runs() {
  name=$1
  shift
  "$@" >/dev/null 2>&1
  for i in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time"
  done | sort -n | awk -v name="$name" '{ t[NR] = $1; m[NR] = $2 }
    END { i = int((NR + 1) / 2); printf "%-14s %6.3f s  %6.1f MB  (median of %d)\n", name, t[i], m[i] / 1024, NR }'
}

time_runs "document pdf" "$doc" document "$library" --format pdf -o "$work/out.pdf"
time_runs "document html" "$doc" document "$library" --format html -o "$work/out.html"
time_runs "document site" "$doc" document "$library" --format html-site -o "$work/site"
time_runs "html-pages" "$doc" document "$library" --format html-pages -o "$work/pages.html"
time_runs "document txt" "$doc" document "$library" --format txt -o "$work/out.txt"
time_runs "dump" "$doc" dump "$library"
# What a reader downloads of each.
for out in out.pdf out.html site pages.html; do
  printf '%-14s %6.2f MB\n' "$out" "$(du -sb "$work/$out" | awk '{ print $1 / 1048576 }')"
done
