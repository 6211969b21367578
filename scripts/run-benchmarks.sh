#!/usr/bin/env bash
# Runs every benchmark of bench/ against its floor and prints one table of what each measured,
# the program's figure, its floor's, their ratio and the target, with the machine's load before
# and after (the figures mean little on a busy machine: look at the load).
#
#   scripts/run-benchmarks.sh [--build DIR] [--quick]
#
# The benchmarks are built first (cmake --build DIR, DIR defaulting to build/); the bench keyrings
# of 500, 5,000 and 20,000 keys are made once into /tmp/sealpad-bench-keyring-N by
# scripts/make-bench-keyring.sh and kept for later runs. Each benchmark's whole output goes to a
# log in a fresh folder /tmp/sealpad-bench-logs.XXXX, named at the end. --quick runs fewer rounds
# and smaller files, to try the script; its figures are not to be quoted. The exit status is 0
# when every benchmark ran (met or missed targets alike), 1 when one failed.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
quick=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$(cd "$2" && pwd)"; shift 2 ;;
        --quick) quick=1; shift ;;
        *) echo "usage: scripts/run-benchmarks.sh [--build DIR] [--quick]" >&2; exit 2 ;;
    esac
done

cmake --build "$build" -j6 >/dev/null || { echo "the build failed" >&2; exit 1; }
bench="$build/bench"
logs="$(mktemp -d /tmp/sealpad-bench-logs.XXXX)"
load_before="$(uptime)"

for keys in 500 5000 20000; do
    echo "keyring of $keys keys (made once into /tmp/sealpad-bench-keyring-$keys)"
    bash "$root/scripts/make-bench-keyring.sh" "/tmp/sealpad-bench-keyring-$keys" "$keys" ||
        { echo "making the keyring of $keys keys failed" >&2; exit 1; }
done

if [ "$quick" = 1 ]; then
    runs=(
        "bench_start 3"
        "bench_keylist 5000 3"
        "bench_mainwindow 5000 3"
        "bench_keyfilter 20000 1"
        "bench_engine 3 --extra-mib 0"
        "bench_crypto 5 1 16"
        "bench_fileenc 128 1"
        "bench_mimedecrypt 1000000"
    )
else
    runs=(
        "bench_start"
        "bench_keylist 5000"
        "bench_keylist 20000"
        "bench_mainwindow 5000"
        "bench_keyfilter 20000"
        "bench_engine 11 --extra-mib 0"
        "bench_engine 11 --extra-mib 400"
        "bench_engine 11 --extra-mib 800"
        "bench_crypto"
        "bench_fileenc"
        "bench_mimedecrypt"
    )
fi

failed=0
summary="$logs/summary.tsv"
: >"$summary"
for run in "${runs[@]}"; do
    read -r -a words <<<"$run"
    log="$logs/$(echo "$run" | tr ' ' '_' | tr -s '_-' '_').log"
    echo "$run  ($(cut -d' ' -f1-3 /proc/loadavg))"
    start=$SECONDS
    "$bench/${words[0]}" "${words[@]:1}" >"$log" 2>&1
    status=$?
    # 0: every target met, 2: some missed; anything else is a failure.
    if [ "$status" != 0 ] && [ "$status" != 2 ]; then
        failed=1
        printf 'summary\t%s\tFAILED (exit status %s, see %s)\t-\t-\t-\t-\n' "$run" "$status" "$log" >>"$summary"
    fi
    grep '^summary' "$log" >>"$summary"
    echo "    $((SECONDS - start)) s, log $log"
done

echo
echo "load before: $load_before"
echo "load after:  $(uptime)"
echo
{
    printf 'benchmark\twhat\tprogram\tfloor\tratio\ttarget\n'
    cut -f2- "$summary"
} | column -t -s $'\t'
echo
echo "logs: $logs"
exit "$failed"
