#!/bin/bash
# wine-server.sh [start|stop]. start, the default: starts the Wine server of the
# project's prefix (PELORIN_WINEARCH) to stay until stop (`wineserver -k`), with
# the system programs Wine starts beside it (services.exe, plugplay.exe and the
# like), all detached from the caller's output. Otherwise
# they keep the standard error of whichever program happened to start them:
# under CTest a test's pipe, and CTest counts that test as running until the
# server ends, which holds one of its parallel slots for the whole run.
set -euo pipefail
here=$(dirname "$0")
. "$here/wine-env.sh"
# A server that was killed leaves the system's programs it started behind, waiting
# for ever: they are ended too (processes.py end-wine), as the server ends and
# before a server starts.
if [ "${1:-start}" = stop ]; then
    status=0
    wineserver -k || status=$?
    /usr/bin/python3 "$here/processes.py" end-wine
    exit "$status"
fi
"$here/wine-prefix.sh"
# A server left running by an earlier program may end at any time (one that is
# not persistent ends with its last program): this one is started anew.
wineserver -k </dev/null >/dev/null 2>&1 || true
/usr/bin/python3 "$here/processes.py" end-wine
wineserver -w </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1
"$PELORIN_WINE" winepath.exe -w / </dev/null >/dev/null 2>&1
# On a display, Wine's desktop too, up until the server ends: each program with
# a window would start it otherwise, and of two that start at once, each may
# try to, and then one waits for ever for a desktop that never comes.
if [ -n "${DISPLAY:-}" ]; then
    "$PELORIN_WINE" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    /usr/bin/python3 "$here/processes.py" desktop $! ||
        { echo "wine-server.sh: Wine's desktop did not come up on $DISPLAY" >&2; exit 1; }
fi
