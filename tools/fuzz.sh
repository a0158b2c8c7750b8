#!/bin/sh
# Runs one libFuzzer target (built by `make fuzz-build` into build/fuzz/) from its seeds, its
# kept corpus and its regressions; what it finds goes to build/fuzz/corpus/<target>/ and its
# output to build/fuzz/<target>.log. Ends with one summary line: executions, coverage
# (cov: edges, ft: features), executions a second and the peak memory. A crash, a leak, a
# sanitizer report, an input that runs out of time, or one allocation above FUZZ_MALLOC_MB
# (one input asking for far more memory than it holds) stops the target with its input left
# in build/fuzz/<target>-*; the exit code is then not 0.
#
# Called by `make fuzz` with FUZZ_RUNS (executions; empty: no limit), FUZZ_SECONDS (seconds;
# 0: no limit), FUZZ_MALLOC_MB, FUZZ_RSS_MB and FUZZ_TIMEOUT (seconds for one input).
set -u
t=$1
case $t in
  list_file) seeds=tests/platform/storage/nrbf;;
  level_script) seeds=assets/levels;;
  tuning_text) seeds=assets/tuning;;
  song_text) seeds=assets/music;;
  *) seeds=fuzz/seeds/$t;;
esac
mkdir -p build/fuzz/corpus/$t fuzz/corpus/$t fuzz/regressions/$t
limits="-max_total_time=${FUZZ_SECONDS:-60}"
if [ -n "${FUZZ_RUNS:-}" ]; then limits="$limits -runs=$FUZZ_RUNS"; fi
log=build/fuzz/$t.log
echo "== fuzzing $t ($limits)"
build/fuzz/${t}_fuzz $limits -print_final_stats=1 \
  -malloc_limit_mb="${FUZZ_MALLOC_MB:-32}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}" -timeout="${FUZZ_TIMEOUT:-10}" \
  -artifact_prefix=build/fuzz/$t- build/fuzz/corpus/$t $seeds fuzz/corpus/$t fuzz/regressions/$t >"$log" 2>&1
code=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
echo "$t: runs ${runs:-?} cov ${cov:-?} ft ${ft:-?} exec/s ${rate:-?} peak_rss_mb ${rss:-?} exit $code"
if [ $code -ne 0 ]; then
  echo "$t: stopped by a finding; see $log and build/fuzz/$t-*" >&2
  tail -n 40 "$log" >&2
fi
exit $code
