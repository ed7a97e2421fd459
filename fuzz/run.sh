#!/usr/bin/env bash
# Runs every fuzz target of a build folder for some seconds each and reports
# its executions and coverage, read from libFuzzer's closing stats line
# ("#N DONE cov: C ft: F ...").
#
#   fuzz/run.sh BUILD SECONDS
#
# A target starts from its seeds (fuzz/corpus/<target>, never written) and
# from what earlier runs found (BUILD/corpus/<target>, where new inputs go).
# A dictionary of the target's words, fuzz/<target>.dict, is passed when
# there is one. Its output is kept in BUILD/logs/<target>.log; an input that
# crashes it is written to BUILD/artifacts/<target>-crash-... and fails the
# run. Such an input joins the seeds once the fault is mended.
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/corpus
mkdir -p "$build/logs" "$build/artifacts"

failed=0
printf '%-14s %12s %8s %8s  %s\n' target executions cov ft result
for program in "$build"/fuzz/fuzz_*; do
  [ -x "$program" ] || continue
  target=$(basename "$program")
  log=$build/logs/$target.log
  mkdir -p "$build/corpus/$target"
  dictionary=()
  [ -f "$here/$target.dict" ] && dictionary=(-dict="$here/$target.dict")
  "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dictionary[@]}" \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$seeds/$target" >"$log" 2>&1
  status=$?
  # The closing line, or after a crash the last progress line.
  line=$(grep -a -E '^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse|INITED)' "$log" | tail -n 1)
  runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$line")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$line")
  if [ $status -eq 0 ] && grep -q -E '[[:space:]]DONE[[:space:]]' <<<"$line"; then
    result=ok
  else
    result="FAILED (exit $status, see $log)"
    failed=1
  fi
  printf '%-14s %12s %8s %8s  %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $failed
