#!/bin/bash
# Runs one libFuzzer target for PELORIN_FUZZ_SECONDS (60 unless told), from its
# seed corpus and the corpus it grew before, into its own log:
# run_fuzzer.sh FUZZER SEED-CORPUS WORK-FOLDER. A finding fails it, with the
# end of the log and the input that found it (in WORK-FOLDER/findings).
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
name=${fuzzer##*/}
if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "$name: no seed corpus in $seeds"
    exit 1
fi
mkdir -p "$work/corpus" "$work/findings"
log=$work/$name.log
if "$fuzzer" -max_total_time="${PELORIN_FUZZ_SECONDS:-60}" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" >"$log" 2>&1; then
    echo "$name: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) executions, no finding"
else
    tail -n 40 "$log"
    echo "$name: FINDING (its input in $work/findings, the whole log in $log)"
    exit 1
fi
