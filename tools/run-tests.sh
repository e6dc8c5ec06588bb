#!/usr/bin/env bash
# Runs the tests of one build folder side by side, each on a virtual display of its own:
#     tools/run-tests.sh build [ctest options, e.g. -R test_session]
# In a folder built with sanitizers (OMBREL_SANITIZE) any report of AddressSanitizer, UndefinedBehaviorSanitizer or
# LeakSanitizer fails the run, even one a test's exit status would hide; the reports are printed.
#
# Environment: TEST_JOBS (tests at once; default twice the processors, as most tests wait on sockets and timers).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
case $build in /*) ;; *) build=$top/$build ;; esac
jobs=${TEST_JOBS:-$(($(nproc) * 2))}

if ! grep -q '^OMBREL_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    exec ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "$@"
fi

reports=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-sanitizer-reports-XXXXXX")
trap 'rm -rf "$reports"' EXIT
# Leak checks are on for every test; what the desktop's libraries keep for the life of the process by design
# is not ours to report (tools/lsan-suppressions.txt). Reports also go to files, so that none passes unnoticed
# behind a zero exit status.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$top/tools/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports:" >&2
    for report in "$reports"/*; do
        echo "--- $report" >&2
        cat "$report" >&2
    done
    status=1
fi
exit $status
