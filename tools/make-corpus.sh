#!/usr/bin/env bash
# Writes the deterministic benchmark corpus of realistic MUD output: tools/make-corpus.sh SIZE OUT
# (SIZE as the generator takes it, e.g. 20M). An existing OUT of the right size is kept.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size=$1 out=$2
shared=${OMBREL_SHARED_DIR:-$top/../shared}
if [ -f "$out" ] && [ -s "$out" ]; then exit 0; fi
mkdir -p "$(dirname "$out")"
python3 "$shared/corpus/gen_corpus.py" "$size" "$out"
