# Shared helpers for scripts/setup, scripts/play and scripts/test. Sourced, never run.
# shellcheck shell=bash

# The repo is wherever this file is, one level up; CI clones it into another folder.
GR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export GR_ROOT

gr_log() {
    printf '%s\n' "$*" >&2
}

gr_die() {
    gr_log "scripts/$(basename "$0"): $*"
    exit 1
}

# Echo a command, then run it, so a log shows exactly what was built and how.
gr_run() {
    gr_log "+ $*"
    "$@"
}

# Parallel level: GHOSTRIDGE_JOBS when set, else every core.
gr_jobs() {
    local jobs="${GHOSTRIDGE_JOBS:-}"
    if [[ -z "$jobs" ]]; then
        jobs="$(nproc 2>/dev/null || echo 2)"
    fi
    if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
        gr_die "GHOSTRIDGE_JOBS must be a positive integer, got '$jobs'"
    fi
    printf '%s\n' "$jobs"
}

# Install missing packages first; setup itself explains what to do when it can't.
gr_ensure_packages() {
    if ! "$GR_ROOT/scripts/setup" --check; then
        "$GR_ROOT/scripts/setup"
    fi
}

# gr_configure BUILD_DIR BUILD_TYPE [cmake args...]
# Re-running cmake on an existing tree is cheap and keeps its options in step with
# this script; the generator is only chosen on the first run, since cmake refuses
# to switch it on an existing cache.
gr_configure() {
    local dir="$1" type="$2"
    shift 2
    local cache="$dir/CMakeCache.txt"
    if [[ -f "$cache" ]]; then
        # A tree configured from another checkout can't be reused: cmake would refuse it.
        local home
        home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
        if [[ -n "$home" && "$home" != "$GR_ROOT" ]]; then
            gr_log "$dir was configured for $home; starting it afresh"
            rm -rf -- "$dir"
        fi
    fi
    local args=(-S "$GR_ROOT" -B "$dir" "-DCMAKE_BUILD_TYPE=$type")
    if [[ ! -f "$cache" ]] && command -v ninja >/dev/null 2>&1; then
        args+=(-G Ninja)
    fi
    gr_run cmake "${args[@]}" "$@"
}

# gr_build BUILD_DIR [cmake --build args...]
gr_build() {
    local dir="$1" jobs
    shift
    jobs="$(gr_jobs)"
    gr_run cmake --build "$dir" --parallel "$jobs" "$@"
}

# The environment every sanitizer run uses (scripts/test stage b, scripts/fuzz).
# intercept_tls_get_addr=0: the ASan runtime of GCC 12 and clang 14 (Debian 12's) mistakes a
# dynamic TLS block that happens to start 16 bytes past a page boundary for one with an old
# glibc header, reads a bogus range from in front of it, and the leak checker's stop-the-world
# thread dies at exit ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error"), aborting a test that passed. Which block lands there depends on the allocator, so
# it came and went between machines; Mesa's drivers are dlopened and use dynamic TLS in every
# thread they start. Without the interceptor the leak checker still scans static TLS, stacks
# and globals; tests/sanitizer/dtls_probe.c shows the fault and guards the cure.
# max_free_fill_size: freed blocks are filled (with 0x55), so a use after free inside a library
# we do not instrument (Bullet) reads garbage and crashes instead of passing unseen.
gr_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:max_free_fill_size=4096"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Leaks inside system libraries (Mesa, SDL) that we can't fix are listed here.
    if [[ -f "$GR_ROOT/tests/lsan.supp" ]]; then
        export LSAN_OPTIONS="suppressions=$GR_ROOT/tests/lsan.supp:print_suppressions=0"
    fi
}
