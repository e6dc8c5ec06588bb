#!/usr/bin/python3
"""Lists what a screen reader's Tab reaches in one window of a program on the accessibility bus, asked from a
process of its own as Orca asks: every control that can take the keyboard and is showing, a line each, as

    role: name

with the name a screen reader says for it: its own, else the text of the label it is labelled by. A control
with neither is listed as "role: (no name)". Controls inside a control (a list's rows, a tree's cells) are
the control's business and are not listed.

It waits until the program shows a frame or dialog named TITLE, or TIMEOUT seconds (default 20) pass. Exit
status 0 when every control listed has a name, 1 when one has none, 2 when there was no such window.

    window_controls.py PID TITLE [TIMEOUT]
"""
import sys
import time

import pyatspi

from accessible_tree import MAX_CHILDREN, MAX_DEPTH, program


def window(app, title):
    for i in range(min(app.childCount, MAX_CHILDREN)):
        node = app.getChildAtIndex(i)
        if node is not None and node.name == title and node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME):
            return node
    return None


def said_name(node):
    if node.name:
        return node.name
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            label = relation.getTarget(i)
            if label is not None and label.name:
                return label.name
    return ''


def controls(node, depth, lines):
    if depth > MAX_DEPTH:
        return
    states = node.getState()
    if depth > 0 and states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
        lines.append('%s: %s' % (node.getRoleName(), said_name(node) or '(no name)'))
        return
    for i in range(min(node.childCount, MAX_CHILDREN)):
        child = node.getChildAtIndex(i)
        if child is not None:
            controls(child, depth + 1, lines)


def main():
    pid = int(sys.argv[1])
    title = sys.argv[2]
    end = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    while True:
        app = program(pid)
        found = window(app, title) if app is not None else None
        if found is not None:
            lines = []
            try:
                controls(found, 0, lines)
            except Exception as error:   # an object gone while it is read: read the window again
                lines = None
                print('(read again: %s)' % error, file=sys.stderr)
            if lines:
                print('\n'.join(lines))
                return 1 if any(line.endswith(': (no name)') for line in lines) else 0
        if time.monotonic() >= end:
            print('no window "%s" of process %d on the bus' % (title, pid))
            return 2
        time.sleep(0.1)


if __name__ == '__main__':
    sys.exit(main())
