#!/bin/sh
# Start-up and peak memory of the game beside the bare window program (bench/bare_window), whole
# processes under /usr/bin/time -v, offscreen, in turns: RUNS (default 7) runs of each, medians.
#   the game's first race frame:  ghostridge --offscreen --level 1-1 --frames 1
#   a 600-frame race:             ghostridge --offscreen --level 1-1 --frames 600
# Usage: bench/startup_memory.sh [BUILD_DIR]   (default: build/dev)
#   GHOSTRIDGE=path/to/ghostridge times another build of the game against this build's bare window.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/dev"}
game=${GHOSTRIDGE:-"$build/app/ghostridge"}
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen

# one NAME COMMAND...: appends "wall_s cpu_s peak_kb" of one run to $work/NAME
one() {
    name=$1
    shift
    rm -rf "$work/data"
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || { cat "$work/time.txt"; exit 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = t[n] + (n > 1 ? t[n-1] * 60 : 0) }
                /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
                END { printf "%.3f %.3f %d\n", w, u + s, m }' "$work/time.txt" >>"$work/$name"
}

i=0
while [ "$i" -lt "$runs" ]; do
    one bare "$build/bench/bare_window"
    one first "$game" --offscreen --level 1-1 --frames 1 --data-dir "$work/data"
    one race "$game" --offscreen --level 1-1 --frames 600 --data-dir "$work/data"
    i=$((i + 1))
done

# median COLUMN FILE
median() { cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
bw=$(median 1 "$work/bare") bc=$(median 2 "$work/bare") bm=$(median 3 "$work/bare")
printf "%-28s %8s %8s %10s\n" "medians of $runs runs" "wall s" "cpu s" "peak MiB"
for n in bare first race; do
    printf "%-28s %8s %8s %10.1f\n" "$n" "$(median 1 "$work/$n")" "$(median 2 "$work/$n")" \
        "$(echo "$(median 3 "$work/$n") / 1024" | bc -l)"
done
fw=$(median 1 "$work/first") fm=$(median 3 "$work/first") rm_=$(median 3 "$work/race")
echo "first race frame / bare window, wall: $(echo "scale=2; $fw / $bw" | bc -l) (goal 2 or less)"
# The goals are in MB (10^6 bytes); /usr/bin/time reports KiB.
echo "600-frame race peak: $(echo "scale=1; $rm_ / 1024" | bc -l) MiB = $(echo "scale=1; $rm_ * 1024 / 1000000" | bc -l) MB (goal 150 MB or less), " \
     "$(echo "scale=1; ($rm_ - $bm) * 1024 / 1000000" | bc -l) MB above the bare window (goal 60 MB or less)"
echo "first frame peak above the bare window: $(echo "scale=1; ($fm - $bm) / 1024" | bc -l) MiB"
