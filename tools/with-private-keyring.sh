#!/bin/sh
# Runs a command with a keyring of its own: a private D-Bus session holding an unlocked gnome-keyring
# whose files live in a temporary folder, so tests store passwords without touching the player's keyring.
#     tools/with-private-keyring.sh build/tests/test_keyring
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
export OMBREL_TEST_KEYRING=present NO_AT_BRIDGE=1
status=0
dbus-run-session -- sh -c 'echo ombrel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
                           exec "$@"' sh "$@" || status=$?
exit $status
