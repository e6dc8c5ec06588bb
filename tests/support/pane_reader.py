#!/usr/bin/python3
"""Reads a program's text pane from the accessibility bus as a screen reader does, from a process of its own:
finds the object of role terminal with NAME, prints its text line by line (asking by line boundary, as Orca
reviews), then listens for new text and announcements and prints each, until an event holds WANTED or TIMEOUT
seconds pass. It touches READY once it listens, so that the test can then have the game speak.

    pane_reader.py PID NAME READY WANTED [TIMEOUT]

Printed lines: "line: TEXT" (a line of the pane, line end removed), "insert: TEXT" (text-changed:insert on the
pane), "announcement: TEXT" (an announcement from any object of the program), "notification: TEXT" (an object of
role notification became showing), "focus: ROLE: NAME" (an object of the program took the keyboard). Exit status
0 when WANTED was seen, 1 when not, 2 when the pane was not found.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

from accessible_tree import MAX_CHILDREN, MAX_DEPTH, program

MAX_LINES = 1000


def find(node, role, name, depth=0):
    try:
        if node.getRole() == role and node.name == name:
            return node
        if depth >= MAX_DEPTH:
            return None
        for i in range(min(node.childCount, MAX_CHILDREN)):
            child = node.getChildAtIndex(i)
            found = child is not None and find(child, role, name, depth + 1)
            if found:
                return found
    except Exception:   # an object gone while it is read
        pass
    return None


def read_lines(pane):
    text = pane.queryText()
    offset = 0
    for _ in range(MAX_LINES):
        if offset >= text.characterCount:
            break
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        print('line: ' + line.rstrip('\n'), flush=True)
        if end <= offset:
            print('stuck at offset %d' % offset, flush=True)
            break
        offset = end


def belongs(event, pid):
    try:
        return event.source.get_application().get_process_id() == pid
    except Exception:
        return False


def main():
    pid, name, ready, wanted = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    timeout = float(sys.argv[5]) if len(sys.argv) > 5 else 20
    end = time.monotonic() + timeout
    pane = None
    while pane is None and time.monotonic() < end:
        app = program(pid)
        pane = app and find(app, pyatspi.ROLE_TERMINAL, name)
        if pane is None:
            time.sleep(0.1)
    if pane is None:
        print('no terminal named %r' % name)
        return 2
    read_lines(pane)

    seen = []

    def heard(kind, text):
        line = '%s: %s' % (kind, text)
        print(line, flush=True)
        if wanted in line:
            seen.append(line)
            pyatspi.Registry.stop()

    def on_event(event):
        if not belongs(event, pid):
            return
        if event.type.startswith('object:text-changed:insert'):
            if event.source == pane:
                heard('insert', str(event.any_data))
        elif event.type.startswith('object:announcement'):
            heard('announcement', str(event.any_data))
        elif event.type.startswith('object:state-changed:showing'):
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                heard('notification', event.source.name)
        elif event.type.startswith('object:state-changed:focused'):
            if event.detail1:
                heard('focus', '%s: %s' % (event.source.getRoleName(), event.source.name))

    for kind in ('object:text-changed:insert', 'object:announcement', 'object:state-changed:showing',
                 'object:state-changed:focused'):
        pyatspi.Registry.registerEventListener(on_event, kind)
    open(ready, 'w').close()
    GLib.timeout_add(int(max(end - time.monotonic(), 0) * 1000) + 1, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    if seen:
        read_lines(pane)
    return 0 if seen else 1


if __name__ == '__main__':
    sys.exit(main())
