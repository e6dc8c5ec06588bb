#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1280x1024, 24-bit colour), so that tests can run side by
# side without taking each other's keyboard focus, covering each other's windows or leaving a key held down for
# the next one:
#     tools/with-own-display.sh build/tests/test_output_keys
# The command replaces this script (same process, same exit status), so that whoever runs it (CTest, which ends
# a test that runs out of time) deals with the command itself.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-display-XXXXXX")
mkfifo "$dir/ready"
# -displayfd: the server takes a free display number itself, with no race between runs that start together,
# and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/ready" >"$dir/server.log" 2>&1 </dev/null &
server=$!
display=
read -r display <"$dir/ready" || true
if [ -z "$display" ]; then
    echo "with-own-display.sh: the virtual display did not start:" >&2
    cat "$dir/server.log" >&2
    kill "$server" 2>/dev/null || true
    rm -rf "$dir"
    exit 1
fi
rm -rf "$dir"

# The server goes when the command does, however it ends. The watcher holds none of the command's outputs, so
# that a reader of them sees their end when the command ends.
me=$$
(while kill -0 "$me" 2>/dev/null; do sleep 1; done; kill "$server" 2>/dev/null) </dev/null >/dev/null 2>&1 &

export DISPLAY=":$display"
exec "$@"
