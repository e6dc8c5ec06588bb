#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check:
#   - the program, its tests and benchmarks built with gcc, and the tests;
#   - the tests and the libFuzzer targets built once more, with clang under AddressSanitizer and
#     UndefinedBehaviorSanitizer; the tests again (LeakSanitizer too for those that open no window), then every
#     fuzz target for a bounded time.
# Tests run side by side, each on a virtual display of its own. Each stage prints its time (wall clock and CPU);
# a summary of them and then ctest's summaries of both test runs end the run, which fails when any stage failed.
#
# Environment: FUZZ_SECONDS (per fuzz target; default 60 when CI=true, else 15); TEST_JOBS (tests at once;
# default twice the processors).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

summary=()
failed=0
test_summaries=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-test-summaries-XXXXXX")
trap 'rm -rf "$test_summaries"' EXIT
cpu_now=0
measure_cpu() {   # sets cpu_now to the CPU time (user and system, in seconds) this script's finished commands took
    # In this shell itself: in a command substitution, times would count only the subshell's own children.
    times >"$test_summaries/times"
    cpu_now=$(awk 'NR == 2 { total = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); total += p[1] * 60 + p[2] }
                             printf "%d\n", total }' "$test_summaries/times")
}
stage() {   # stage LABEL COMMAND...: runs one stage, prints and records its time and result
    local label=$1 start=$SECONDS cpu_start status=0
    measure_cpu
    cpu_start=$cpu_now
    shift
    echo "== $label"
    "$@" || status=$?
    local result=passed line
    [ $status -eq 0 ] || { result=FAILED; failed=1; }
    measure_cpu
    line=$(printf '%-16s %5d s, CPU %5d s  %s' "$label" $((SECONDS - start)) $((cpu_now - cpu_start)) "$result")
    summary+=("$line")
    echo "== $line"
    return $status
}
# tests LABEL FOLDER: runs a build folder's tests and keeps ctest's summary (from "% tests passed" on) for the end
tests() {
    local status=0
    tools/run-tests.sh "$2" 2>&1 | tee "$test_summaries/$1.log" || status=$?
    sed -n '/% tests passed/,$p' "$test_summaries/$1.log" >"$test_summaries/$1"
    rm -f "$test_summaries/$1.log"
    return $status
}
skipped() { summary+=("$(printf '%-16s %s' "$1" "skipped: $2")"); failed=1; }

total_start=$SECONDS
if stage "gcc build" tools/build.sh build; then
    stage "tests" tests "tests" build || true
else
    skipped "tests" "the build failed"
fi
# Optimised a little and with line tables only: sanitizer reports name files and lines, and the build
# takes a third less time than with full debugging information.
if stage "sanitizer build" tools/build.sh build-asan -DCMAKE_CXX_COMPILER=clang++ -DOMBREL_SANITIZE=ON \
        -DOMBREL_BUILD_FUZZ=ON -DOMBREL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only"; then
    stage "sanitizer tests" tests "sanitizer tests" build-asan || true
    stage "fuzzing" tools/fuzz.sh build-asan || true
else
    skipped "sanitizer tests" "the build failed"
    skipped "fuzzing" "the build failed"
fi

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
measure_cpu
printf '%-16s %5d s, CPU %5d s; load average now %s\n' total $((SECONDS - total_start)) "$cpu_now" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
for run in "tests" "sanitizer tests"; do
    [ -s "$test_summaries/$run" ] || continue
    echo
    echo "== ctest's summary of the $run"
    cat "$test_summaries/$run"
done
exit $failed
