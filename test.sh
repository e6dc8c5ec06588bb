#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a virtual display.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

echo "== Building"
tools/build.sh build

if [ -x tools/sanitize-and-fuzz.sh ]; then
    tools/sanitize-and-fuzz.sh
fi

echo "== Running the tests"
cd build
"${xvfb[@]}" ctest --output-on-failure --timeout 600
