#!/usr/bin/python3
"""Prints what a screen reader finds of one program on the accessibility bus, asked from a process of its own
as Orca asks: each object of the program's tree a line, indented two spaces a level, as

    role: name [state, state, ...]

It waits until a line holds WANTED (when given and not empty) or TIMEOUT seconds (default 20) pass; the exit
status is 0 when WANTED was seen (or none was asked for), 1 when not, 2 when the program never came on the bus.

    accessible_tree.py PID [WANTED] [TIMEOUT]
"""
import sys
import time

import pyatspi

# Bounds a walk of a tree that a faulty program might make endless or huge.
MAX_DEPTH = 40
MAX_CHILDREN = 500


def program(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:   # a program leaving the bus while it is asked
            pass
    return None


def describe(node):
    states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    return '%s: %s [%s]' % (node.getRoleName(), node.name, ', '.join(states))


def walk(node, depth, lines):
    try:
        lines.append('  ' * depth + describe(node))
        if depth >= MAX_DEPTH:
            return
        for i in range(min(node.childCount, MAX_CHILDREN)):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, lines)
    except Exception as error:   # an object gone while it is read
        lines.append('  ' * depth + '(gone: %s)' % error)


def main():
    pid = int(sys.argv[1])
    wanted = sys.argv[2] if len(sys.argv) > 2 else ''
    end = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    lines = []
    found_program = False
    while True:
        app = program(pid)
        lines = []
        if app is not None:
            found_program = True
            walk(app, 0, lines)
            if not wanted or any(wanted in line for line in lines):
                print('\n'.join(lines))
                return 0
        if time.monotonic() >= end:
            break
        time.sleep(0.1)
    print('\n'.join(lines) if found_program else 'no program with process id %d on the bus' % pid)
    return 1 if found_program else 2


if __name__ == '__main__':
    sys.exit(main())
