#!/bin/bash
# Builds Pelorin.exe and starts it under Wine, optionally with a file for its
# command line (a Linux path is turned into the Windows path Wine shows).
# With no display it runs on a virtual one (Xvfb), saves a screenshot, prints
# its path and the digest the window shows, then closes the program.
# FILE means what it means in the folder the script is started from, where
# Pelorin starts too. It runs the 32-bit Pelorin.exe, or the 64-bit one on a
# host that runs no 32-bit code (scripts/lib/host.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/host.sh"
if [ "$PELORIN_HOST_32BIT" = yes ]; then
    preset=windows bits=32
else
    preset=windows64 bits=64
fi
build=$root/build/$preset
exe=$build/Pelorin.exe

fail() {
    echo "run.sh: $*" >&2
    exit 1
}

"$root/scripts/install-deps.sh" || fail "installing what Pelorin needs failed"
mkdir -p "$root/build"
. "$root/scripts/lib/build-preset.sh"
build_preset $preset "$root/build/run-$preset.log" Pelorin pelorin_window_probe
if [ "$bits" = 64 ]; then
    echo "running the 64-bit $exe: $PELORIN_NO_32BIT_WHY"
else
    echo "running the 32-bit $exe"
fi

# A file that exists goes by its Windows name, and its Linux path is watched
# for how far the read is; anything else goes as it is given.
args=()
if [ $# -gt 0 ]; then
    args=("$1")
    if [ -e "$1" ]; then
        name=$("$root/scripts/lib/windows-name.sh" "$1") || fail "Wine's winepath could not give the Windows name of $1"
        args=("$name" "$(realpath "$1")")
    fi
fi

if [ -n "${DISPLAY:-}" ]; then
    exec "$root/scripts/lib/wine-run.sh" "$exe" "${args[@]:0:1}"
fi
exec "$root/scripts/virtual-display.sh" -s 1024x768 "$root/scripts/lib/run-and-capture.sh" "$exe" \
    "$build/tests/pelorin_window_probe.exe" "$root/build/pelorin-screenshot.png" "${args[@]}"
