#!/usr/bin/env bash
# The records server's load test on the loopback interface, against SQLite and then against a
# throw-away PostgreSQL cluster, plus the cost of verifying a run. Stops by itself.
# Usage: bench/records_load.sh [BUILD_DIR] [CLIENTS] [SECONDS]   (default: build/test 200 60)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/test"}
clients=${2:-200}
seconds=${3:-60}
work=$(mktemp -d)
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    "$here/tests/server/pg-cluster" stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT

echo "== verifying runs in one process"
"$build/bench/records_load" --verify 3

# run_load NAME SERVER-ARGS...: the server on a free port, the load against it, then it stops.
run_load() {
    local name="$1"
    shift
    echo "== $name: $clients clients for $seconds s"
    "$build/server/ghostridge-server" "$@" --listen 127.0.0.1:0 --threads 256 --no-limits --quiet \
        >"$work/$name.out" 2>"$work/$name.err" &
    server_pid=$!
    for _ in $(seq 100); do grep -q listening "$work/$name.out" 2>/dev/null && break; sleep 0.05; done
    local url
    url=$(sed -n 's/.*listening on //p' "$work/$name.out")
    "$build/bench/records_load" --server "$url" --clients "$clients" --seconds "$seconds"
    kill "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}

run_load sqlite --data "$work/sqlite"
"$here/tests/server/pg-cluster" start "$work/pg"
conninfo=$(cat "$work/pg/conninfo")
psql "$conninfo" -qc "CREATE DATABASE records_load" >/dev/null
run_load postgresql --database "$conninfo dbname=records_load"
