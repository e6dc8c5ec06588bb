#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does, for what a benchmark's client says while it runs:
new text in its panes and its announcements. Prints how many of each came when it ends (SIGTERM or Ctrl+C),
so that a benchmark pays for the bus as it would with a screen reader running.

    bench/bus_listener.py &
"""
import signal
import sys

import pyatspi
from gi.repository import GLib

counts = {}


def on_event(event):
    kind = event.type.split(':')[1]
    counts[kind] = counts.get(kind, 0) + 1


def stop(*_):
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


for kind in ('object:text-changed:insert', 'object:text-changed:delete', 'object:announcement',
             'object:state-changed:showing'):
    pyatspi.Registry.registerEventListener(on_event, kind)
# The loop runs in C: the signals are taken through it.
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, stop)
pyatspi.Registry.start()
print('bus listener heard: ' + (', '.join('%d %s' % (n, k) for k, n in sorted(counts.items())) or 'nothing'))
sys.exit(0)
