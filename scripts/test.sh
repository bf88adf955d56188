#!/bin/bash
# Installs what is missing, builds every preset and runs every test: natively,
# under AddressSanitizer and UndefinedBehaviorSanitizer, and under Wine: the
# 32-bit program in a 32-bit prefix and in a 64-bit one (WoW64), and the 64-bit
# program in the 64-bit prefix. On a host that runs no 32-bit code
# (scripts/host.sh) the 32-bit program is built and its file checked, but not run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/install-deps.sh || exit 1
. scripts/host.sh

jobs=$(nproc)
passed=0
failed=0
skipped=0
status=0
for preset in host host-sanitize windows windows64; do
    echo "=== build $preset"
    if ! cmake --preset "$preset" >"build-$preset.log" 2>&1 || ! cmake --build --preset "$preset" >>"build-$preset.log" 2>&1; then
        cat "build-$preset.log"
        echo "build of $preset failed"
        exit 1
    fi
    rm -f "build-$preset.log"
done

if [ "$PELORIN_HOST_32BIT" = yes ]; then
    arches=(win32 win64)
    test_presets=(host host-sanitize windows windows-wow64 windows64)
else
    arches=(win64)
    test_presets=(host host-sanitize windows-file-checks windows64)
    count() { ctest --preset "$1" -N | sed -n 's/^Total Tests: //p'; }
    skipped=$(($(count windows) - $(count windows-file-checks) + $(count windows-wow64)))
    echo "=== skipped: the 32-bit Pelorin.exe's $skipped test executables under Wine (presets windows and windows-wow64): $PELORIN_NO_32BIT_WHY"
fi

# The Wine prefixes exist before any test starts: one made while tests run
# makes them wait past their patience.
for arch in "${arches[@]}"; do
    PELORIN_WINEARCH=$arch ./scripts/wine-prefix.sh || exit 1
done

for preset in "${test_presets[@]}"; do
    echo "=== test $preset"
    runner=()
    case $preset in
    windows) arch=win32 ;;
    windows-wow64 | windows64) arch=win64 ;;
    *) arch= ;;
    esac
    if [ -n "$arch" ]; then
        # The window tests get a virtual display of their own, whatever display this shell has,
        # and a Wine server started on it.
        (export PELORIN_WINEARCH=$arch && . scripts/wine-env.sh && wineserver -k) 2>/dev/null || true
        runner=(env PELORIN_WINEARCH=$arch xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
    fi
    log=build/ctest-$preset.log
    "${runner[@]}" ctest --preset "$preset" --parallel "$jobs" 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
    if [ -n "$summary" ]; then
        set -- $summary
        failed=$((failed + $1))
        passed=$((passed + $6 - $1))
    else
        status=1
    fi
done
echo "=== fuzz"
if ./scripts/fuzz.sh "${PELORIN_FUZZ_SECONDS:-60}"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    status=1
fi

echo "test executables: $passed passed, $failed failed, $skipped skipped"
exit $status
