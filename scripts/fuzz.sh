#!/bin/bash
# Builds the libFuzzer targets and runs each for a bounded time (seconds, default 60),
# starting from the seed corpora in tests/fuzz/corpus. Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
# Side by side, each into its own log; their lines in order.
fuzz() {
    local target=$1 corpus=build/fuzz/corpus/$1 log=build/fuzz/$1.log
    mkdir -p "$corpus" build/fuzz/findings
    if build/fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -artifact_prefix=build/fuzz/findings/"$target"- "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) executions, no finding"
    else
        tail -40 "$log"
        echo "$target: FINDING (inputs in build/fuzz/findings)"
        return 1
    fi >"$log.summary"
}
targets=(md5_fuzzer command_line_fuzzer compare_fuzzer)
pids=()
for target in "${targets[@]}"; do
    fuzz "$target" &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "build/fuzz/${targets[$i]}.log.summary"
done
exit $status
