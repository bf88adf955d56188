#!/bin/bash
# CTest's emulator for the cross builds: runs a test program in the project's
# Wine prefix (wine-run.sh), its output through a file that is shown as it
# grows. Wine's desktop, which the first program with a window starts and which
# outlives it by a while, inherits the program's output: were that CTest's
# pipe, CTest would count the test as running, and hold one of its places,
# until the desktop ended too.
set -uo pipefail
output=$(mktemp "${TMPDIR:-/tmp}/pelorin-test-output.XXXXXX")
trap 'rm -f "$output"' EXIT
"$(dirname "$0")/wine-run.sh" "$@" >"$output" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT
# tail ends once the program has, with all it wrote.
tail -s 0.1 -n +1 -f --pid="$program" "$output"
wait "$program"
