#!/bin/sh
# Runs a command on a virtual display of its own that has a window manager (Openbox), for what only a
# window manager does: maximising, placing new windows, giving the keyboard to a window.
#     tools/with-window-manager.sh build/tests/test_window_manager
set -eu
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # The manager is up once it names the desktops (a bounded wait: 10 s).
    tries=0
    until xdotool get_num_desktops >/dev/null 2>&1; do
        tries=$((tries + 1)); [ $tries -gt 100 ] && { echo "no window manager" >&2; kill $wm; exit 1; }
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill $wm 2>/dev/null || true
    exit $status' sh "$@" || status=$?
exit $status
