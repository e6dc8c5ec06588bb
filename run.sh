#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel, with a private TinyMUX game beside it to play on.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
tools/build.sh build -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCH=OFF

# A private game on 127.0.0.1, fresh for this run and stopped when the client exits.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=4201
while port_in_use "$port"; do port=$((port + 1)); done
game_dir=$(mktemp -d)
if game_pid=$(tools/start-test-mux.sh "$port" "$game_dir"); then
    trap 'tools/stop-test-mux.sh "$game_pid" >/dev/null 2>&1 || true; rm -rf "$game_dir"' EXIT
    export OMBREL_LOCAL_GAME="127.0.0.1:$port"
    echo "A private TinyMUX game runs on 127.0.0.1 port $port: Quick Connect offers it."
    echo "Log in with 'connect wizard potrzebie', or make a character with 'create Name Password'."
else
    rm -rf "$game_dir"
    echo "The private TinyMUX game could not be started; Ombrel starts without it."
fi

# The client reads its picture files relative to the working folder, so it starts from here.
if [ -z "${DISPLAY:-}" ]; then
    echo "No display found: starting Ombrel on a virtual display (Xvfb)."
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/ombrel
else
    build/ombrel
fi
