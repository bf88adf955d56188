#!/bin/bash
# run-and-capture.sh EXE PROBE SCREENSHOT [NAME [FILE]]: starts Pelorin (EXE,
# with NAME for its command line) on the display it is given, waits for its
# window for as long as Pelorin runs (showing on a terminal how far it is into
# FILE, NAME's Linux path, meanwhile), saves a screenshot of the display once
# the window has painted, prints the file name and the digest the window shows
# through the window probe, and closes the program. scripts/run.sh runs it on a
# virtual display when there is no other.
set -euo pipefail
exe=$1 probe=$2 screenshot=$3
shift 3
args=("${@:1:1}")
watched=("${@:2:1}")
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
    local status=0
    wait "$pelorin" || status=$?
    tail -20 "$wine_log" >&2
    fail "Pelorin's window never showed under Wine; Pelorin ended with exit code $status (Wine's last words are above)"
}

"$here/wine-run.sh" "$exe" "${args[@]}" >"$wine_log" 2>&1 &
pelorin=$!
# Its window shows once the digest is done, however long the read takes. The
# probe is a second program: it starts once the window, and so Wine's desktop, is up.
/usr/bin/python3 "$here/await-window.py" "$pelorin" "${watched[@]}" || never_showed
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
