#!/usr/bin/env bash
# Runs every test built with AddressSanitizer and UndefinedBehaviorSanitizer, then runs every libFuzzer
# target (fuzz/fuzz_*.cpp) for a bounded time, starting from the inputs in tools/fuzz-seeds/ and from pieces
# of a generated corpus and of the recorded TinyMUX session. Any sanitizer report or fuzz finding fails the
# script; a finding's reproducer is kept and its path printed. Nothing outside the repository is read.
#
# Environment: FUZZ_SECONDS (per target; default 60 when CI=true, else 15), SANITIZE_ONLY=1 or FUZZ_ONLY=1
# to run one half.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${FUZZ_SECONDS:-}" ]; then
    if [ "${CI:-}" = true ]; then FUZZ_SECONDS=60; else FUZZ_SECONDS=15; fi
fi
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-sanitize-XXXXXX")
keep_work=false
trap '$keep_work || rm -rf "$work"' EXIT

stage_start=$SECONDS
timed() {   # timed LABEL COMMAND...: runs the command and prints how long it took
    local label=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    echo "== $label: $((SECONDS - start)) s"
    return $status
}

# --- Sanitizers ---------------------------------------------------------------------------------------
sanitized_tests() {
    mkdir -p "$work/reports"
    # GTK and GLib keep caches for the life of the process, which LeakSanitizer would report as leaks of
    # ours; reports go to files as well so that none can pass unnoticed behind a zero exit status.
    export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:log_path=$work/reports/asan"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$work/reports/ubsan"
    local status=0
    (cd "$top/build-asan" && "${xvfb[@]}" ctest --output-on-failure --timeout 600) || status=$?
    unset ASAN_OPTIONS UBSAN_OPTIONS
    if compgen -G "$work/reports/*" >/dev/null; then
        echo "Sanitizer reports:" >&2
        for report in "$work/reports"/*; do echo "--- $report" >&2; cat "$report" >&2; done
        status=1
    fi
    return $status
}

if [ "${FUZZ_ONLY:-}" != 1 ]; then
    echo "== Building the tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
    timed "sanitizer build" "$top/tools/build.sh" build-asan -DOMBREL_SANITIZE=ON -DOMBREL_BUILD_BENCH=OFF
    echo "== Running the tests with sanitizers"
    timed "sanitizer tests" sanitized_tests
fi

# --- Fuzzing -------------------------------------------------------------------------------------------
make_seeds() {
    local seeds=$1 corpus=$work/mud-2M.bin capture=$top/tests/fixtures/tinymux-session.bin
    mkdir -p "$seeds"
    "$top/tools/make-corpus.sh" 2M "$corpus"
    # Pieces of a realistic stream, some the size of one read, some larger, from all over the file.
    local size blocks i
    size=$(stat -c %s "$corpus")
    for piece in 512 4096; do
        blocks=$((size / piece))
        for ((i = 0; i < 40; i++)); do
            dd if="$corpus" of="$seeds/mud-$piece-$i" bs=$piece skip=$((i * blocks / 40)) count=1 status=none
        done
    done
    # The TinyMUX session whole, and cut where the client's reads would end.
    cp "$capture" "$seeds/tinymux-session"
    for ((i = 0; i * 512 < $(stat -c %s "$capture"); i++)); do
        dd if="$capture" of="$seeds/tinymux-read-$i" bs=512 skip=$i count=1 status=none
    done
}

run_fuzzer() {   # run_fuzzer NAME: fails when the target reports a finding
    local name=$1 corpus=$work/fuzz/$1 extra=()
    mkdir -p "$corpus" "$work/findings"
    [ -d "$top/tools/fuzz-seeds/$name" ] && extra=("$top/tools/fuzz-seeds/$name")
    # The fuzz build lets undefined behaviour continue; halting makes each report a finding.
    if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$top/build-fuzz/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=10 \
            -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$work/findings/$name-" \
            "$corpus" "$work/seeds" "${extra[@]}" >"$work/$name.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" || true
        return 0
    fi
    grep -v "^#[0-9]" "$work/$name.log" | tail -n 30 >&2
    echo "Fuzz finding in $name; reproducers:" >&2
    for finding in "$work/findings/$name-"*; do
        [ -e "$finding" ] && echo "  $finding  (replay: build-fuzz/fuzz/$name $finding)" >&2
    done
    return 1
}

if [ "${SANITIZE_ONLY:-}" != 1 ]; then
    targets=()
    for source in "$top"/fuzz/fuzz_*.cpp; do
        [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
    done
    if [ ${#targets[@]} -gt 0 ]; then
        echo "== Building the fuzz targets with clang (build-fuzz): ${targets[*]}"
        cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DOMBREL_BUILD_FUZZ=ON -DOMBREL_BUILD_TESTS=OFF \
            -DOMBREL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
        timed "fuzz build" cmake --build "$top/build-fuzz" -- -j2 "${targets[@]}"
        make_seeds "$work/seeds"
        failed=0
        for name in "${targets[@]}"; do
            echo "== Fuzzing $name for $FUZZ_SECONDS s"
            timed "$name" run_fuzzer "$name" || failed=1
        done
        if [ $failed -ne 0 ]; then
            keep_work=true
            echo "Fuzzing found faults; the reproducers stay in $work" >&2
            exit 1
        fi
    fi
fi
echo "== Sanitizers and fuzzing: $((SECONDS - stage_start)) s"
