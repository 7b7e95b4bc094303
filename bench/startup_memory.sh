#!/bin/sh
# Start-up and peak memory of the game beside the bare window program (bench/bare_window), whole
# processes, offscreen, in turns: RUNS (default 7) runs of each, medians with min-max.
#   start-up to the first race frame (ghostridge --offscreen --level 1-1 --frames 1), three ways:
#     all cold    a new data folder and an empty Mesa shader cache (a player's very first start)
#     data warm   the data folder of the run before (program binaries, the font atlas), Mesa's cache empty
#     all warm    both kept (a player's second start)
#   and for each, when the first frame (the loading ring) was shown, read from the game's log;
#   peak memory of 600 frames of the menu and of a race of 1-1 (warm caches).
# Wall times are taken from outside the process (date, nanoseconds); peak memory and CPU from
# /usr/bin/time -v. The bare window is started the same way, with Mesa's cache empty too.
# Usage: bench/startup_memory.sh [BUILD_DIR]   (default: build/dev)
#   GHOSTRIDGE=path/to/ghostridge times another build of the game against this build's bare window.
#   PIN="taskset -c 0-3" runs every process pinned (as docs/performance.md measures).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/dev"}
game=${GHOSTRIDGE:-"$build/app/ghostridge"}
runs=${RUNS:-7}
pin=${PIN:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen
now_ns() { date +%s%N; }

# one NAME DATA MESA COMMAND...: one run with the data folder DATA and Mesa's cache MESA (each
# "new" for a fresh one); appends "wall_s cpu_s peak_kb ring_s" to $work/NAME.
one() {
    name=$1 data=$2 mesa=$3
    shift 3
    [ "$data" = new ] && { rm -rf "$work/data"; mkdir -p "$work/data"; }
    [ "$mesa" = new ] && { rm -rf "$work/mesa"; mkdir -p "$work/mesa"; }
    t0=$(now_ns)
    # shellcheck disable=SC2086
    MESA_SHADER_CACHE_DIR="$work/mesa" /usr/bin/time -v $pin "$@" >/dev/null 2>"$work/time.txt" ||
        { cat "$work/time.txt"; exit 1; }
    t1=$(now_ns)
    ring=-1
    if [ -f "$work/data/ghostridge.log" ]; then
        shown=$(sed -n 's/.*the first frame (the loading ring) shown at real time \([0-9.]*\) s.*/\1/p' \
            "$work/data/ghostridge.log" | tail -n 1)
        [ -n "$shown" ] && ring=$(echo "$shown - $t0 / 1000000000" | bc -l)
    fi
    awk -F': ' -v w="$(echo "($t1 - $t0) / 1000000000" | bc -l)" -v r="$ring" '
        /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
        END { printf "%.4f %.3f %d %.4f\n", w, u + s, m, r }' "$work/time.txt" >>"$work/$name"
}

race() { one "$1" "$2" "$3" "$game" --offscreen --level 1-1 --frames 1 --data-dir "$work/data"; }

i=0
while [ "$i" -lt "$runs" ]; do
    one bare new new "$build/bench/bare_window"
    race cold new new
    race datawarm keep new
    race warm keep keep
    one menu keep keep "$game" --offscreen --frames 600 --data-dir "$work/data"
    one race600 keep keep "$game" --offscreen --level 1-1 --frames 600 --data-dir "$work/data"
    i=$((i + 1))
done

# stat COLUMN FILE: "median min max"
stat() { cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
med() { stat "$1" "$2" | cut -d' ' -f1; }
ms() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%6.0f ms (%.0f-%.0f)", a * 1000, b * 1000, c * 1000 }'; }

echo "medians of $runs runs in turns (min-max); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
bw=$(med 1 "$work/bare")
bm=$(med 3 "$work/bare")
# shellcheck disable=SC2046
printf "%-34s %s  %6.1f MiB\n" "bare window" "$(ms $(stat 1 "$work/bare"))" "$(echo "$bm / 1024" | bc -l)"
for n in cold datawarm warm; do
    case $n in
        cold) label="first race frame, all cold" goal=4 ;;
        datawarm) label="first race frame, data warm" goal=4 ;;
        warm) label="first race frame, all warm" goal=2 ;;
    esac
    w=$(med 1 "$work/$n")
    # shellcheck disable=SC2046
    printf "%-34s %s  %5.1fx the bare window (goal %s); ring %s = %4.1fx (goal 2)\n" "$label" \
        "$(ms $(stat 1 "$work/$n"))" "$(echo "$w / $bw" | bc -l)" "$goal" \
        "$(ms $(stat 4 "$work/$n"))" "$(echo "$(med 4 "$work/$n") / $bw" | bc -l)"
done
# The goals are in MB (10^6 bytes); /usr/bin/time reports KiB.
for n in menu race600; do
    m=$(med 3 "$work/$n")
    printf "%-34s peak %6.1f MiB = %6.1f MB (goal 130 MB), %5.1f MB above the bare window (goal 50 MB)\n" \
        "$([ $n = menu ] && echo "600 frames of the menu" || echo "600 frames of a race")" \
        "$(echo "$m / 1024" | bc -l)" "$(echo "$m * 1024 / 1000000" | bc -l)" \
        "$(echo "($m - $bm) * 1024 / 1000000" | bc -l)"
done
