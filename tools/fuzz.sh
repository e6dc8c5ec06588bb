#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz/fuzz_*.cpp) of a build folder configured with OMBREL_BUILD_FUZZ for a bounded
# time, as many at once as there are processors, starting from the inputs in tools/fuzz-seeds/ and from pieces of a
# generated corpus and of the recorded TinyMUX session:
#     tools/fuzz.sh build-asan [TARGET...]
# Any sanitizer report or fuzz finding fails the run; a finding's reproducer is kept and its path printed.
# Nothing outside the repository is read.
#
# Environment: FUZZ_SECONDS (per target; default 60 when CI=true, else 15).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
case $build in /*) ;; *) build=$top/$build ;; esac
if [ -z "${FUZZ_SECONDS:-}" ]; then
    if [ "${CI:-}" = true ]; then FUZZ_SECONDS=60; else FUZZ_SECONDS=15; fi
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$top"/fuzz/fuzz_*.cpp; do
        [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
    done
fi
for name in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/$name" ]; then
        echo "fuzz.sh: $build/fuzz/$name is not built (configure with -DOMBREL_BUILD_FUZZ=ON)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-fuzz-XXXXXX")
keep_work=false
trap '$keep_work || rm -rf "$work"' EXIT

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

run_target() {   # run_target NAME: fails when the target reports a finding; its output goes to NAME.log
    local name=$1 corpus=$work/corpus/$1 extra=()
    mkdir -p "$corpus" "$work/findings"
    [ -d "$top/tools/fuzz-seeds/$name" ] && extra=("$top/tools/fuzz-seeds/$name")
    # Leaks are findings too; a report halts the target, so that each one is a finding with a reproducer.
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=10 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$name-" "$corpus" "$work/seeds" "${extra[@]}" \
        >"$work/$name.log" 2>&1
}

make_seeds "$work/seeds"
echo "Fuzzing ${targets[*]} for $FUZZ_SECONDS s each, $(nproc) at a time"
running=()
failed=()
finish_one() {   # waits for the oldest running target and reports it
    local entry=${running[0]}
    running=("${running[@]:1}")
    local pid=${entry%%:*} name=${entry#*:}
    if wait "$pid"; then
        echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/$name.log" | grep -oE '[0-9]+$') runs, no finding"
    else
        failed+=("$name")
        grep -v "^#[0-9]" "$work/$name.log" | tail -n 30 >&2
        echo "Fuzz finding in $name; reproducers:" >&2
        for finding in "$work/findings/$name-"*; do
            [ -e "$finding" ] && echo "  $finding  (replay: $build/fuzz/$name $finding)" >&2
        done
    fi
}
for name in "${targets[@]}"; do
    [ ${#running[@]} -ge "$(nproc)" ] && finish_one
    run_target "$name" &
    running+=("$!:$name")
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

if [ ${#failed[@]} -gt 0 ]; then
    keep_work=true
    echo "Fuzzing found faults in ${failed[*]}; the reproducers stay in $work" >&2
    exit 1
fi
