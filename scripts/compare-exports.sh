#!/usr/bin/env bash
# Compares the collection exports of two builds byte for byte on the
# benchmark's generated collection (10,000 profiles): runs each build's
# bench_export with its files kept, then compares the DVD Profiler 3.x and
# 2.x files and the StoreIt text. The banner line with the export time is the
# only one left out. Usage:
#   scripts/compare-exports.sh OLD/bench_export NEW/bench_export [WORK_FOLDER]
set -eu
old=$1
new=$2
work=${3:-$(mktemp -d)}
mkdir -p "$work/old" "$work/new"
for side in old new; do
  eval bench=\$$side
  TRV_BENCH_DIR="$work/$side" "$bench" --benchmark_filter='Profiler3Export|Profiler2Export|StoreIt' >"$work/$side.log" 2>&1
done
status=0
for f in profiler3.xml profiler2.xml storeit.txt; do
  if [ ! -f "$work/old/$f" ] || [ ! -f "$work/new/$f" ]; then
    echo "$f: missing"; status=1; continue
  fi
  if cmp -s <(grep -av -- "<!-- Exported: " "$work/old/$f") <(grep -av -- "<!-- Exported: " "$work/new/$f"); then
    echo "$f: identical ($(wc -c <"$work/new/$f") bytes)"
  else
    echo "$f: DIFFERENT"; status=1
  fi
done
exit $status
