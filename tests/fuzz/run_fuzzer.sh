#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seeds and fails on any
# finding (the target aborts on a difference from the reference):
#   run_fuzzer.sh FUZZER SEEDS WORK SECONDS
# New corpus entries stay in WORK; the seeds in the repository are not touched.
set -u
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
cp "$seeds"/* "$work/corpus/"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=1024 \
  -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1
status=$?
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/log"
if [ "$status" -ne 0 ] || [ -n "$(ls "$work/findings")" ]; then
  tail -n 40 "$work/log"
  echo "findings in $work/findings: $(ls "$work/findings")"
  exit 1
fi
