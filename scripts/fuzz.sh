#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz and reports, per target, the executions and the
# crashes (a crash, a sanitizer report, a leak, a hang of more than 10 s on one input or an
# out-of-memory all count).
#
#   scripts/fuzz.sh [--build DIR] [--runs N] [--jobs J] [SECONDS] [NAME...]
#
# SECONDS (default 60) bounds each target's run; --runs N ends it after N executions when that
# comes first. --jobs J fuzzes each target in J processes at once (libFuzzer's fork mode, which
# goes on after a finding and counts them all). NAME is the part after fuzz_ of
# tests/fuzz/fuzz_NAME.cpp; without names every target runs, one after the other. The targets
# are built by the test build (cmake -S . -B build, option SEALPAD_FUZZ) into DIR/fuzz; DIR
# defaults to build/.
#
# Each run starts from a fresh copy of tests/fuzz/corpus/NAME, so the corpus in the repository
# never changes. A run that found something keeps its folder under DIR/fuzz-runs/ with the
# input that failed (crash-*, timeout-*, ...) and the fuzzer's log; replay it with
#   DIR/fuzz/fuzz_NAME DIR/fuzz-runs/NAME.XXXX/crash-...
# The exit status is 0 only when every target ran without a finding.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
seconds=60
runs=""
jobs=""
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)
      if [[ $1 =~ ^[0-9]+$ ]] && [ ${#names[@]} -eq 0 ]; then seconds=$1; else names+=("$1"); fi
      shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/fuzz_*.cpp; do
    n=$(basename "$src" .cpp)
    names+=("${n#fuzz_}")
  done
fi

mkdir -p "$build/fuzz-runs"
failed=0
printf '%-18s %14s %10s %8s  %s\n' target executions exec/s crashes result
for name in "${names[@]}"; do
  bin=$build/fuzz/fuzz_$name
  if [ ! -x "$bin" ]; then
    printf '%-18s %14s %10s %8s  %s\n' "$name" - - - "not built: $bin"
    failed=1
    continue
  fi
  work=$(mktemp -d "$build/fuzz-runs/$name.XXXX")
  mkdir "$work/corpus"
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then
    cp -R "$root/tests/fuzz/corpus/$name/." "$work/corpus/"
  fi
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/")
  [ -n "$runs" ] && args+=(-runs="$runs")
  [ -n "$jobs" ] && args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  [ -f "$root/tests/fuzz/$name.dict" ] && args+=(-dict="$root/tests/fuzz/$name.dict")
  # A target whose inputs are long names its own bound: a line "// max_len: N" in its source.
  max_len=$(sed -n 's|^//[ \t]*max_len:[ \t]*\([0-9][0-9]*\).*|\1|p' "$root/tests/fuzz/fuzz_$name.cpp" | head -n 1)
  [ -n "$max_len" ] && args+=(-max_len="$max_len")

  rc=0
  "$bin" "${args[@]}" "$work/corpus" >"$work/log" 2>&1 || rc=$?

  crashes=$(find "$work" -maxdepth 1 -type f \
              \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ -n "$jobs" ]; then
    # Fork mode: "#EXECS: cov: ... exec/s RATE oom/timeout/crash: O/T/C time: ..."
    status=$(grep -E '^#[0-9]+: cov:' "$work/log" | tail -n 1)
    execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$status")
    elapsed=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$status")
    rate=""
    [ -n "$execs" ] && [ "${elapsed:-0}" -gt 0 ] && rate=$((execs / elapsed))
    found=$(sed -n 's/.*oom\/timeout\/crash: \([0-9]*\)\/\([0-9]*\)\/\([0-9]*\).*/\1 \2 \3/p' <<<"$status")
    if [ -n "$found" ]; then
      read -r o t c <<<"$found"
      [ $((o + t + c)) -gt "$crashes" ] && crashes=$((o + t + c))
    fi
  else
    execs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$work/log" | tail -n 1)
  fi
  if [ "$rc" -eq 0 ] && [ "$crashes" -eq 0 ]; then
    result=ok
    rm -rf "$work"
  else
    result="FAILED (exit $rc), kept in $work"
    [ "$crashes" -eq 0 ] && crashes=1
    failed=1
    echo "--- end of the log of fuzz_$name:"
    tail -n 40 "$work/log"
  fi
  printf '%-18s %14s %10s %8s  %s\n' "$name" "${execs:--}" "${rate:--}" "$crashes" "$result"
done
exit $failed
