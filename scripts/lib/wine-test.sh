#!/bin/bash
# CTest's emulator for the cross builds: runs a test program in the project's
# Wine prefix, which the wine_server fixture made (wine-server.sh), in the
# environment wine-env.sh makes, its output through a file that is shown as it
# grows. Wine's desktop, which the first program with a window starts and which
# outlives it by a while, inherits the program's output: were that CTest's
# pipe, CTest would count the test as running, and hold one of its places,
# until the desktop ended too.
#
# A program cut short never passes: under Wine one whose server went away ends
# with status 0, as if it had passed. So the program is handed a mark to print
# as its last line once its run is whole (tests/test_main.cpp), and one that
# ends without it fails here, naming the case it was in. And one whose server
# goes away waits for ever (a Wine program never notices by itself): it is
# ended then, with every Wine program of the prefix, and fails so too; so
# does one a process of which is stopped, ended with every process of its run.
#
# With PELORIN_AS_USERS set, the program runs as on a Chinese user's Windows,
# in the prefix wine-prefix.sh makes like one: the build's programs are copied
# to a folder of its own on C: (Pelorin.exe beside tests\), and the program runs
# there with Wine's own variables only, none of the test command's but
# whether cases may skip and the mark (the order GTEST_SHUFFLE asks for is
# handed over as GoogleTest's flag). Its GoogleTest report, which it writes on
# C: only once its run is whole, is then the proof that the run is whole, and
# is copied to where GTEST_OUTPUT names.
set -uo pipefail
here=$(dirname "$0")
test_program=$1
output=$(mktemp "${TMPDIR:-/tmp}/pelorin-test-output.XXXXXX")
cleanup=("$output")
trap 'rm -rf "${cleanup[@]}"' EXIT
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
# The fixture's server, which the program connects to: one that goes away
# leaves a Wine program waiting for ever, and its window where it was.
server=$(/usr/bin/python3 "$here/processes.py" server)
# The mark is handed to the program alone, and Wine hands it on to what the
# program starts (Pelorin among them): the run's processes are those with it
# in their environment, where Linux sees none of them as the program's child
# (Wine starts each Windows program detached).
PELORIN_COMPLETION_MARK="=== this program's run is whole: pid $$, $(date +%s%N)"
if [ -n "${PELORIN_AS_USERS:-}" ]; then
    mkdir -p "$WINEPREFIX/drive_c/work"
    copy=$(mktemp -d "$WINEPREFIX/drive_c/work/run-XXXXXX")
    cleanup+=("$copy")
    build=$(dirname "$(dirname "$1")")
    mkdir "$copy/tests"
    cp "$build/Pelorin.exe" "$copy/"
    cp "$build"/tests/*.exe "$copy/tests/"
    folder="C:\\work\\${copy##*/}"
    report="$copy/report.xml"
    copied_program="$folder\\tests\\$(basename "$1")"
    shift
    # And the preset's word on skips, which the program's main reads
    # (tests/test_main.cpp), and the mark its processes are known by.
    wine_variables=(HOME PATH USER DISPLAY XAUTHORITY WINEARCH WINEPREFIX WINELOADER WINEDEBUG WINEDLLOVERRIDES LANG LC_ALL
        PELORIN_SKIPS_ALLOWED PELORIN_COMPLETION_MARK)
    variables=()
    for name in "${wine_variables[@]}"; do
        if [ -n "${!name+set}" ]; then variables+=("$name=${!name}"); fi
    done
    if [ "${GTEST_SHUFFLE:-0}" = 1 ]; then set -- "$@" --gtest_shuffle; fi
    env -i "${variables[@]}" "$PELORIN_WINE" "$copied_program" "$@" "--gtest_output=xml:$folder\\report.xml" \
        >"$output" 2>&1 &
else
    PELORIN_COMPLETION_MARK=$PELORIN_COMPLETION_MARK "$PELORIN_WINE" "$@" >"$output" 2>&1 &
fi
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT
# Whether a process runs: not ended, nor a zombie, as the server, a daemon,
# stays where no process reaps orphans (a PID namespace's first process).
runs() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) && [ "$(cut -d' ' -f1 <<<"${stat##*) }")" != Z ]
}
# The run's processes, by the mark in their environment.
ours() {
    grep -lzxF "PELORIN_COMPLETION_MARK=$PELORIN_COMPLETION_MARK" /proc/[0-9]*/environ 2>/dev/null |
        cut -d/ -f3
}
# Whether one of them is stopped by a signal: the machine's stopped processes
# first (their state T follows the name, which ends in the last ")"), which
# are rarely any, then their marks.
one_stopped() {
    grep -lE '\) T -?[0-9]+ ' /proc/[0-9]*/stat 2>/dev/null | (
        while read -r stat; do
            grep -qzxF "PELORIN_COMPLETION_MARK=$PELORIN_COMPLETION_MARK" "${stat%/stat}/environ" 2>/dev/null && exit 0
        done
        exit 1
    )
}
# The wait ends with the program, with its server, or once a process of the
# run is stopped by a signal (SIGSTOP, Ctrl-Z; a debugger's stop is t), where
# it would wait for CTest's timeout and hold its place. Then the run's
# processes are ended, and with the server gone every Wine program of the
# prefix, so that no later test meets what this one left.
if [ -n "$server" ]; then
    while runs "$program"; do
        if ! runs "$server"; then
            echo "wine-test.sh: the Wine server ended while $test_program ran" >&2
            /usr/bin/python3 "$here/processes.py" end-wine
            kill -9 "$program" 2>/dev/null
            break
        fi
        if one_stopped; then
            echo "wine-test.sh: a process of $test_program was stopped (a signal, such as SIGSTOP)" >&2
            # shellcheck disable=SC2046 # a list of process ids
            kill -9 $(ours) 2>/dev/null
            break
        fi
        # Its own output elsewhere: CTest reads the test's until the last holder closes it.
        sleep 1 >/dev/null 2>&1
    done &
    watch=$!
fi
# tail ends once the program has, with all it wrote.
tail -s 0.1 -n +1 -f --pid="$program" "$output"
wait "$program"
status=$?
[ -z "${watch:-}" ] || kill "$watch" 2>/dev/null
whole=no
if [ -n "${PELORIN_AS_USERS:-}" ]; then
    destination=${GTEST_OUTPUT:-}
    destination=${destination#xml:}
    if [ -f "$report" ] && { [ -z "$destination" ] ||
        { mkdir -p "$(dirname "$destination")" && cp "$report" "$destination"; }; }; then
        whole=yes
    fi
# A Windows program's lines end in CR LF.
elif tr -d '\r' <"$output" | grep -qxF -- "$PELORIN_COMPLETION_MARK"; then
    whole=yes
fi
if [ "$whole" = no ]; then
    case=$(grep -a '^\[ RUN      \]' "$output" | tail -n 1)
    echo "wine-test.sh: $test_program ended (status $status) before its run was whole, in ${case:-no case}" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
