#!/bin/bash
# Builds Pelorin.exe and starts it under Wine, optionally with a file for its
# command line (a Linux path is turned into the Windows path Wine shows).
# With no display it runs on a virtual one (Xvfb), saves a screenshot, prints
# its path and the digest the window shows, then closes the program.
# FILE means what it means in the folder the script is started from, where
# Pelorin starts too. It runs the 32-bit Pelorin.exe, or the 64-bit one on a
# host that runs no 32-bit code (scripts/host.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/host.sh"
if [ "$PELORIN_HOST_32BIT" = yes ]; then
    preset=windows bits=32
else
    preset=windows64 bits=64
fi
build=$root/build/$preset
exe=$build/Pelorin.exe
probe=$build/tests/pelorin_window_probe.exe
wine_run=$root/scripts/wine-run.sh
screenshot=$root/build/pelorin-screenshot.png

fail() {
    echo "run.sh: $*" >&2
    exit 1
}

if [ "${1:-}" != --on-virtual-display ]; then
    "$root/scripts/install-deps.sh" || fail "installing what Pelorin needs failed"
    log=$root/build/run-$preset.log
    mkdir -p "$root/build"
    # Configured once; the build configures again whenever a CMake file changes.
    if ! { [ -f "$build/build.ninja" ] || (cd "$root" && cmake --preset $preset); } >"$log" 2>&1 ||
        ! (cd "$root" && cmake --build --preset $preset --target Pelorin pelorin_window_probe) >>"$log" 2>&1; then
        cat "$log" >&2
        fail "building the $preset preset failed (its output is above)"
    fi
    if [ "$bits" = 64 ]; then
        echo "running the 64-bit $exe: $PELORIN_NO_32BIT_WHY"
    else
        echo "running the 32-bit $exe"
    fi
fi

args=()
name_argument() {
    if [ $# -gt 0 ]; then
        if [ -e "$1" ]; then
            local name
            if ! name=$("$wine_run" winepath.exe -w "$(realpath "$1")" | tr -d '\r') || [ -z "$name" ]; then
                fail "Wine's winepath could not give the Windows name of $1"
            fi
            args=("$name")
        else
            args=("$1")
        fi
    fi
}

if [ "${1:-}" = --on-virtual-display ]; then
    shift
    name_argument "$@"
    wine_log=$root/build/run-wine.log
    "$wine_run" "$exe" "${args[@]}" >"$wine_log" 2>&1 &
    pelorin=$!
    sleep 2 # let Pelorin bring up Wine's desktop before the probe starts
    if ! fields=$("$wine_run" "$probe" 2>>"$wine_log") || ! kill -0 "$pelorin" 2>/dev/null; then
        kill "$pelorin" 2>/dev/null || true
        tail -20 "$wine_log" >&2
        fail "Pelorin's window never showed under Wine (Wine's last words are above)"
    fi
    fields=$(tr -d '\r' <<<"$fields")
    sleep 1 # let the window paint
    import -window root -trim +repage "$screenshot"
    "$wine_run" "$probe" --close >/dev/null 2>&1
    status=0
    wait "$pelorin" || status=$?
    [ "$status" -eq 1 ] || fail "Pelorin ended with exit code $status, not 1"
    echo "screenshot: $screenshot"
    echo "file name:  $(sed -n 1p <<<"$fields")"
    echo "MD5:        $(sed -n 2p <<<"$fields")"
elif [ -n "${DISPLAY:-}" ]; then
    name_argument "$@"
    exec "$wine_run" "$exe" "${args[@]}"
else
    exec "$root/scripts/virtual-display.sh" -s 1024x768 "$0" --on-virtual-display "$@"
fi
