#!/usr/bin/env bash
# Runs a command with a window manager (Openbox) on the display in $DISPLAY, for what only a window manager
# does: maximising, placing new windows, giving the keyboard to a window. Meant for a display of its own:
#     tools/with-own-display.sh tools/with-window-manager.sh build/tests/test_window_manager
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 </dev/null &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The manager is up once it names the desktops (a bounded wait: 10 s).
tries=0
until xdotool get_num_desktops >/dev/null 2>&1 && [ "$(xdotool get_num_desktops)" -gt 0 ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "with-window-manager.sh: the window manager did not start" >&2
        exit 1
    fi
    sleep 0.1
done
"$@"
