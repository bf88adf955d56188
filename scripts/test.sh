#!/bin/bash
# Installs what is missing, then builds the presets and runs every test
# (scripts/lib/lanes.py), or only those of the presets named: test.sh [PRESET...].
# Natively, under AddressSanitizer and UndefinedBehaviorSanitizer, the code
# checks and the fuzzers; under Wine, the 32-bit program in a 32-bit prefix and
# in a 64-bit one (WoW64), and the 64-bit program in a 64-bit prefix. On a host
# that runs no 32-bit code (scripts/lib/host.sh) the 32-bit program is built and its
# file checked, but not run.
#
# Its exit status is its runs' own, in a folder of reports made afresh for the
# run (lanes.py): each configure, build, Wine prefix and
# ctest writes its exit status in build/test-logs/status, and any but 0 fails
# the command, whatever the lanes' closing tally says; so does a run that did
# not run what it had to (scripts/lib/ran.py).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
status=0
/usr/bin/python3 scripts/lib/lanes.py "$@" || status=$?
shopt -s nullglob
statuses=(build/test-logs/status/*)
if [ ${#statuses[@]} -eq 0 ]; then
    echo "test.sh: no run wrote its exit status" >&2
    [ "$status" -ne 0 ] || status=1
    exit "$status"
fi
for file in "${statuses[@]}"; do
    if [ "$(cat "$file")" != 0 ]; then
        echo "test.sh: ${file##*/} ended with exit status $(cat "$file")" >&2
        status=1
    fi
done
/usr/bin/python3 scripts/lib/ran.py "$@" || status=1
exit "$status"
