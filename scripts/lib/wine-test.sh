#!/bin/bash
# CTest's emulator for the cross builds: runs a test program in the project's
# Wine prefix (wine-run.sh), its output through a file that is shown as it
# grows. Wine's desktop, which the first program with a window starts and which
# outlives it by a while, inherits the program's output: were that CTest's
# pipe, CTest would count the test as running, and hold one of its places,
# until the desktop ended too.
#
# A program cut short never passes: under Wine one whose server went away ends
# with status 0, as if it had passed. So the program is handed a mark to print
# as its last line once its run is whole (tests/test_main.cpp), and one that
# ends without it fails here, naming the case it was in.
set -uo pipefail
output=$(mktemp "${TMPDIR:-/tmp}/pelorin-test-output.XXXXXX")
trap 'rm -f "$output"' EXIT
PELORIN_COMPLETION_MARK="=== this program's run is whole: pid $$, $(date +%s%N)"
export PELORIN_COMPLETION_MARK
"$(dirname "$0")/wine-run.sh" "$@" >"$output" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT
# tail ends once the program has, with all it wrote.
tail -s 0.1 -n +1 -f --pid="$program" "$output"
wait "$program"
status=$?
# A Windows program's lines end in CR LF.
if ! tr -d '\r' <"$output" | grep -qxF -- "$PELORIN_COMPLETION_MARK"; then
    case=$(grep -a '^\[ RUN      \]' "$output" | tail -n 1)
    echo "wine-test.sh: $1 ended (status $status) before its run was whole, in ${case:-no case}" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
