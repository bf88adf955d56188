#!/bin/bash
# Builds Pelorin.exe and starts it under Wine, optionally with a file for its
# command line (a Linux path is turned into the Windows path Wine shows).
# With no display it runs on a virtual one (Xvfb), saves a screenshot, prints
# its path and the digest the window shows, then closes the program.
# FILE means what it means in the folder the script is started from, where
# Pelorin starts too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$root/build/windows/Pelorin.exe
probe=$root/build/windows/tests/pelorin_window_probe.exe
wine_run=$root/scripts/wine-run.sh
screenshot=$root/build/pelorin-screenshot.png

if [ "${1:-}" != --on-virtual-display ]; then
    "$root/scripts/install-deps.sh"
    (cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows --target Pelorin pelorin_window_probe >/dev/null)
fi

args=()
name_argument() {
    if [ $# -gt 0 ]; then
        if [ -e "$1" ]; then
            args=("$("$wine_run" winepath.exe -w "$(realpath "$1")" 2>/dev/null | tr -d '\r')")
        else
            args=("$1")
        fi
    fi
}

if [ "${1:-}" = --on-virtual-display ]; then
    shift
    name_argument "$@"
    "$wine_run" "$exe" "${args[@]}" >/dev/null 2>&1 &
    pelorin=$!
    sleep 2 # let Pelorin bring up Wine's desktop before the probe starts
    fields=$("$wine_run" "$probe" 2>/dev/null | tr -d '\r')
    sleep 1 # let the window paint
    import -window root -trim +repage "$screenshot"
    "$wine_run" "$probe" --close >/dev/null 2>&1
    wait "$pelorin" || true
    echo "screenshot: $screenshot"
    echo "file name:  $(sed -n 1p <<<"$fields")"
    echo "MD5:        $(sed -n 2p <<<"$fields")"
elif [ -n "${DISPLAY:-}" ]; then
    name_argument "$@"
    exec "$wine_run" "$exe" "${args[@]}"
else
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --on-virtual-display "$@"
fi
