#!/bin/bash
# run-and-capture.sh EXE PROBE SCREENSHOT [NAME]: starts Pelorin (EXE, with NAME
# for its command line) on the display it is given, waits for its window through
# the window probe, saves a screenshot of the display, prints the file name and
# the digest the window shows, and closes the program. scripts/run.sh runs it on
# a virtual display when there is no other.
set -euo pipefail
exe=$1 probe=$2 screenshot=$3
shift 3
wine_run=$(dirname "$0")/wine-run.sh
wine_log=$(dirname "$screenshot")/run-wine.log

fail() {
    echo "run-and-capture.sh: $*" >&2
    exit 1
}

"$wine_run" "$exe" "$@" >"$wine_log" 2>&1 &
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
