#!/bin/bash
# Builds the libFuzzer targets and runs each for a bounded time (seconds, default 60),
# starting from the seed corpora in tests/fuzz/corpus. Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
status=0
for target in md5_fuzzer command_line_fuzzer compare_fuzzer; do
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus" build/fuzz/findings
    log=build/fuzz/$target.log
    if build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -artifact_prefix=build/fuzz/findings/$target- "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) executions, no finding"
    else
        tail -40 "$log"
        echo "$target: FINDING (inputs in build/fuzz/findings)"
        status=1
    fi
done
exit $status
