#!/bin/sh
# Peak memory (maximum resident set) and wall time of a 600-frame race of level 1-1, offscreen.
# Usage: bench/race_memory.sh [BUILD_DIR]   (default: build/dev)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/dev"}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
/usr/bin/time -v "$build/app/ghostridge" --offscreen --level 1-1 --frames 600 --data-dir "$data" \
    >/dev/null 2>"$data/time.txt" || { cat "$data/time.txt"; exit 1; }
grep -E "Maximum resident set size|Elapsed \(wall clock\)|User time|System time" "$data/time.txt"
