#!/bin/bash
# Runs a command on a virtual X display of its own (Xvfb) and ends the display
# with it: virtual-display.sh [-s WIDTHxHEIGHT] COMMAND... (1280x1024 unless
# told). Xvfb picks a free display number itself, so any number of them may
# start side by side; DISPLAY names it for the command.
set -euo pipefail
size=1280x1024
if [ "${1:-}" = -s ]; then
    size=$2
    shift 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-display.XXXXXX")
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/number" </dev/null >/dev/null 2>"$work/xvfb.log" &
xvfb=$!
end_display() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap end_display EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# Xvfb writes the number once it takes connections; it closes the pipe unwritten if it fails.
read -r number <"$work/number" || true
if [ -z "${number:-}" ]; then
    cat "$work/xvfb.log" >&2
    echo "virtual-display.sh: Xvfb did not start (its output is above)" >&2
    exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
