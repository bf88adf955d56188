#!/bin/bash
# warnings_test.sh COMPILER FLAG...: with the build's compiler and warning flags,
# a probe that warns must fail to compile and the same probe without the
# warning must compile.
set -euo pipefail
compiler=$1
shift
probe() {
    local code=$1
    shift
    printf 'int main() { %s return 0; }\n' "$code" | "$compiler" "$@" -fsyntax-only -x c++ - 2>&1
}
if ! clean=$(probe '' "$@"); then
    printf '%s\nwarnings_test.sh: the probe without a warning does not compile\n' "$clean"
    exit 1
fi
if warned=$(probe 'int unused = 0;' "$@"); then
    printf '%s\nwarnings_test.sh: a warning did not fail the build, whose warnings are not errors (PELORIN_WARNINGS_AS_ERRORS, which the presets that test set)\n' "$warned"
    exit 1
fi
grep -q 'unused' <<<"$warned" || { printf '%s\nwarnings_test.sh: the probe failed, but not on its warning\n' "$warned"; exit 1; }
echo "a warning fails the build: $(grep -m1 'unused' <<<"$warned")"
