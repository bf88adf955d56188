#!/bin/bash
# Makes the archive users download: builds both Pelorin.exe in folders of its
# own, build/release/windows and build/release/windows64, then writes
# build/release/Pelorin-VERSION.zip and its SHA-256 beside it
# (scripts/lib/release.py). The last line printed is the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || { echo "release.sh: installing what the build needs failed" >&2; exit 1; }
# Each program is built afresh in a folder of the archive's own, so that
# nothing another command built, or an earlier source left, can be shipped.
for preset in windows windows64; do
    build=$root/build/release/$preset
    log=$root/build/release/build-$preset.log
    rm -rf "$build"
    mkdir -p "$build"
    if ! (cd "$root" && cmake --preset "$preset" -B "$build" && cmake --build "$build" --target Pelorin) >"$log" 2>&1; then
        cat "$log" >&2
        echo "release.sh: building the $preset preset failed (its output is above)" >&2
        exit 1
    fi
done
exec /usr/bin/python3 "$root/scripts/lib/release.py" "$root/build/release/windows/Pelorin.exe" \
    "$root/build/release/windows64/Pelorin.exe" "$root/build/release"
