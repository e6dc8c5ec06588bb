#!/usr/bin/python3
"""Lists what a screen reader's Tab reaches in one window of a program on the accessibility bus, asked from a
process of its own as Orca asks: the window as "role: title", then every control that can take the keyboard
and is showing, a line each, as

    role: name

(an alert first lists what is read of it as it comes, as "says: text").

with the name a screen reader says for it: the text of the label it is labelled by, else its own. A control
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


WINDOWS = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME)


def window(app, title):
    for i in range(min(app.childCount, MAX_CHILDREN)):
        node = app.getChildAtIndex(i)
        if node is not None and node.name == title and node.getRole() in WINDOWS:
            return node
    return None


def said_name(node):
    # Orca says the label a control is labelled by before the control's own name.
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            label = relation.getTarget(i)
            if label is not None and label.name:
                return label.name
    return node.name


def alert_text(node, depth, lines):
    """What Orca reads of an alert as it comes: the labels in it that label nothing."""
    if depth > MAX_DEPTH:
        return
    if node.getRole() == pyatspi.ROLE_LABEL and node.name and not any(
            r.getRelationType() == pyatspi.RELATION_LABEL_FOR for r in node.getRelationSet()):
        lines.append('says: %s' % node.name)
    for i in range(min(node.childCount, MAX_CHILDREN)):
        child = node.getChildAtIndex(i)
        if child is not None:
            alert_text(child, depth + 1, lines)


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
                if found.getRole() == pyatspi.ROLE_ALERT:
                    alert_text(found, 0, lines)
                controls(found, 0, lines)
            except Exception as error:   # an object gone while it is read: read the window again
                lines = None
                print('(read again: %s)' % error, file=sys.stderr)
            if lines:
                print('%s: %s' % (found.getRoleName(), title))
                print('\n'.join(lines))
                return 1 if any(line.endswith(': (no name)') for line in lines) else 0
        if time.monotonic() >= end:
            print('no window "%s" of process %d on the bus' % (title, pid))
            return 2
        time.sleep(0.1)


if __name__ == '__main__':
    sys.exit(main())
