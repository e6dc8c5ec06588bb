#!/bin/sh
# Runs a command with an accessibility bus of its own, as on a desktop with a screen reader: a private D-Bus
# session in which the AT-SPI bus (at-spi2-core) starts when first asked for, and GTK's bridge puts the program
# on it. Tests of what a screen reader finds run through it (tests/support/AccessibilityBus.h), and can ask the
# bus with pyatspi or listen with Orca (orca --debug-file):
#     tools/with-accessibility-bus.sh build/tests/test_accessibility_bus
set -eu
unset NO_AT_BRIDGE
export OMBREL_ACCESSIBILITY_BUS=1
exec dbus-run-session -- "$@"
