# shellcheck shell=bash
# Sourced: build_preset PRESET LOG TARGET... configures the preset once (the
# build configures again whenever a CMake file changes) and builds the targets,
# its output into LOG; on a failure it shows the log and fails the script.
build_preset() {
    local preset=$1 log=$2 root
    shift 2
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if ! { [ -f "$root/build/$preset/build.ninja" ] || (cd "$root" && cmake --preset "$preset"); } \
        >"$log" 2>&1 || ! (cd "$root" && cmake --build --preset "$preset" --target "$@") >>"$log" 2>&1; then
        cat "$log" >&2
        echo "$(basename "$0"): building the $preset preset failed (its output is above)" >&2
        exit 1
    fi
}
