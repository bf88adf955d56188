#!/bin/bash
# run-and-capture.sh EXE PROBE SCREENSHOT [NAME]: starts Pelorin (EXE, with NAME
# for its command line) on the display it is given, waits for its window through
# the window probe, saves a screenshot of the display once the window has
# painted, prints the file name and the digest the window shows, and closes the
# program. scripts/run.sh runs it on a virtual display when there is no other.
set -euo pipefail
exe=$1 probe=$2 screenshot=$3
shift 3
here=$(dirname "$0")
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
wine_log=$(dirname "$screenshot")/run-wine.log

fail() {
    echo "run-and-capture.sh: $*" >&2
    exit 1
}

never_showed() {
    kill "$pelorin" 2>/dev/null || true
    tail -20 "$wine_log" >&2
    fail "Pelorin's window never showed under Wine (Wine's last words are above)"
}

"$here/wine-run.sh" "$exe" "$@" >"$wine_log" 2>&1 &
pelorin=$!
# The probe is a second program: it starts once Pelorin has brought up Wine's desktop.
python3 "$here/processes.py" desktop || never_showed
if ! fields=$("$here/wine-run.sh" "$probe" 2>>"$wine_log") || ! kill -0 "$pelorin" 2>/dev/null ||
    ! "$here/wine-run.sh" "$probe" --painted >/dev/null 2>>"$wine_log"; then
    never_showed
fi
fields=$(tr -d '\r' <<<"$fields")
import -window root -trim +repage "$screenshot"
"$here/wine-run.sh" "$probe" --close >/dev/null 2>&1
status=0
wait "$pelorin" || status=$?
[ "$status" -eq 1 ] || fail "Pelorin ended with exit code $status, not 1"
echo "screenshot: $screenshot"
echo "file name:  $(sed -n 1p <<<"$fields")"
echo "MD5:        $(sed -n 2p <<<"$fields")"
