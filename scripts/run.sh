#!/bin/bash
# Builds Pelorin.exe and starts it under Wine, optionally with a file for its
# command line (a Linux path is turned into the Windows path Wine shows).
# With no display it runs on a virtual one (Xvfb), saves a screenshot, prints
# its path and the digest the window shows, then closes the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
exe=build/windows/Pelorin.exe
probe=build/windows/tests/pelorin_window_probe.exe
screenshot=$root/build/pelorin-screenshot.png

if [ "${1:-}" != --on-virtual-display ]; then
    ./scripts/install-deps.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target Pelorin pelorin_window_probe >/dev/null
fi

args=()
name_argument() {
    if [ $# -gt 0 ]; then
        if [ -e "$1" ]; then
            args=("$(./scripts/wine-run.sh winepath.exe -w "$(realpath "$1")" 2>/dev/null | tr -d '\r')")
        else
            args=("$1")
        fi
    fi
}

if [ "${1:-}" = --on-virtual-display ]; then
    shift
    name_argument "$@"
    ./scripts/wine-run.sh "$exe" "${args[@]}" >/dev/null 2>&1 &
    pelorin=$!
    sleep 2 # let Pelorin bring up Wine's desktop before the probe starts
    fields=$(./scripts/wine-run.sh "$probe" 2>/dev/null | tr -d '\r')
    sleep 1 # let the window paint
    import -window root -trim +repage "$screenshot"
    ./scripts/wine-run.sh "$probe" --close >/dev/null 2>&1
    wait "$pelorin" || true
    echo "screenshot: $screenshot"
    echo "file name:  $(sed -n 1p <<<"$fields")"
    echo "MD5:        $(sed -n 2p <<<"$fields")"
elif [ -n "${DISPLAY:-}" ]; then
    name_argument "$@"
    exec ./scripts/wine-run.sh "$exe" "${args[@]}"
else
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --on-virtual-display "$@"
fi
