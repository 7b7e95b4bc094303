#!/bin/sh
# The autopilot's search speed, in simulated seconds of race per wall second per core, beside
# bench_race's figure for one plain race through the whole game (the same simulation, driven
# once from start to finish), and what the simulated players cost: the seconds of CPU (this
# process and its children) to rate one level at each skill.
# The search pays for a fork per candidate plan and for the plans it throws away; this shows
# what that costs. Runs level 1-1 with car 6 for SECONDS of search on one core, then on JOBS
# cores; then rates LEVEL with JOBS processes.
# Usage: bench/autopilot_speed.sh [BUILD_DIR] [SECONDS] [JOBS] [LEVEL]
#        (default: build/dev 20 4 1-4)
# Pin it to cores as the figures in docs/levels.md are: taskset -c 0-3 bench/autopilot_speed.sh ...
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/dev"}
seconds=${2:-20}
jobs=${3:-4}
level=${4:-1-4}
"$build/bench/bench_race" | grep -E "^race|^whole race"
"$build/tools/autopilot/ghostridge-autopilot" --level 1-1 --car 6 --budget "$seconds" --jobs 1 --quiet
"$build/tools/autopilot/ghostridge-autopilot" --level 1-1 --car 6 --budget "$seconds" --jobs "$jobs" --quiet
"$build/tools/players/ghostridge-players" --level "$level" --jobs "$jobs" | sed 's/; tries:.*(/ (/'
