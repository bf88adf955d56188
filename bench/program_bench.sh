#!/bin/bash
# Whole-program benchmark: a 1 GiB file in the page cache, digested by Pelorin.exe
# under Wine (start to digest shown), by the same program without its pause per
# chunk (a benchmark-only build), by md5sum and by openssl; Wine's start-up apart.
# It measures the 32-bit Pelorin.exe, or the 64-bit one on a host that runs no
# 32-bit code (scripts/lib/host.sh).
# usage: bench/program_bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-5}
./scripts/install-deps.sh
. scripts/lib/host.sh
if [ "$PELORIN_HOST_32BIT" = yes ]; then
    preset=windows-bench
    measured="the 32-bit Pelorin.exe"
else
    preset=windows64-bench
    measured="the 64-bit Pelorin.exe, since $PELORIN_NO_32BIT_WHY"
fi
cmake --preset $preset >/dev/null
cmake --build --preset $preset >/dev/null

file=build/bench-data/one-gibibyte.bin
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne $((1 << 30)) ]; then
    mkdir -p build/bench-data
    head -c $((1 << 30)) /dev/urandom >"$file"
fi
cat "$file" >/dev/null # into the page cache
names=$(./scripts/lib/windows-name.sh "$file" build/$preset/Pelorin.exe build/$preset/bench/Pelorin_without_pause.exe)
{ read -r windows_file; read -r pelorin; read -r without_pause; } <<<"$names"
timer=build/$preset/bench/program_timer.exe

# Median, min and max of a Linux command's wall time over the runs.
time_command() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        times+=("$(awk "BEGIN {print $end - $start}")")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "median %.3f min %.3f max %.3f runs %d\n", a[int((NR+1)/2)], a[1], a[NR], NR}'
}

on_display() {
    ./scripts/virtual-display.sh -s 1024x768 ./scripts/lib/wine-run.sh "$timer" "$@" 2>/dev/null | tr -d '\r'
}

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "measured: $measured"
echo "file: 1 GiB in the page cache; seconds over $runs runs"
printf '%-34s %s\n' "md5sum" "$(time_command md5sum "$file")"
printf '%-34s %s\n' "openssl dgst -md5" "$(time_command openssl dgst -md5 "$file")"
printf '%-34s %s\n' "Wine start-up (Pelorin, no file)" "$(on_display "$runs" "$pelorin" | cut -d' ' -f1-8)"
printf '%-34s %s\n' "Pelorin.exe" "$(on_display "$runs" "$pelorin" "$windows_file")"
printf '%-34s %s\n' "Pelorin without pause (bench only)" "$(on_display "$runs" "$without_pause" "$windows_file")"
echo "reference md5sum: $(md5sum "$file" | cut -d' ' -f1)"
