#!/bin/bash
# Installs what is missing, then builds the presets and runs every test
# (scripts/lib/lanes.py), or only those of the presets named: test.sh [PRESET...].
# Natively, under AddressSanitizer and UndefinedBehaviorSanitizer, the code
# checks and the fuzzers; under Wine, the 32-bit program in a 32-bit prefix and
# in a 64-bit one (WoW64), and the 64-bit program in a 64-bit prefix. On a host
# that runs no 32-bit code (scripts/lib/host.sh) the 32-bit program is built and its
# file checked, but not run.
#
# Its exit status is the lanes': any configure, build, Wine prefix or ctest
# that fails fails them. Their own tests run first: a lanes.py that no longer
# fails what it must cannot decide this run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
/usr/bin/python3 tests/gate/lanes_test.py -q
exec /usr/bin/python3 scripts/lib/lanes.py "$@"
