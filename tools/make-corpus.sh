#!/usr/bin/env bash
# Writes the deterministic benchmark corpus of realistic MUD output: tools/make-corpus.sh SIZE OUT [options]
# (SIZE as 20M, 500K or a byte count; options as tools/make-corpus.py takes them, e.g. --truecolour).
# An existing, non-empty OUT is kept.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size=$1 out=$2
shift 2
if [ -f "$out" ] && [ -s "$out" ]; then exit 0; fi
mkdir -p "$(dirname "$out")"
# Written aside first, so that an interrupted run leaves no short corpus to be taken for a whole one.
python3 "$top/tools/make-corpus.py" "$size" "$out.partial" "$@"
mv "$out.partial" "$out"
