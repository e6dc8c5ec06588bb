#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
tools/build.sh build -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCH=OFF

# The client reads its picture files relative to the working folder, so it starts from here.
if [ -z "${DISPLAY:-}" ]; then
    echo "No display found: starting Ombrel on a virtual display (Xvfb)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/ombrel
fi
exec build/ombrel
