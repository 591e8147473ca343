#!/usr/bin/python3
# What a screen reader finds in the front window of the application of a
# process (the argument: its process ID), through
# the accessibility bus (AT-SPI): one line for the window, one for each object
# under it, and one for each object the focus reaches as Tab is pressed, until
# the focus comes back to where it started. Names are written as JSON strings.
#   window ROLE "NAME"
#   object ROLE "NAME" [shown] [focusable] [enabled] [current] [in "GROUP"]
# where current says that the object stands for where the user is (the
# current step: the state active, and the attribute current, as a web page's
# aria-current gives them), and GROUP names the group the object stands in
# (the places, the path bar), which Tab reaches as one.
#   tab ROLE "NAME"
import json
import sys
import time

import pyatspi

TAB = 0xFF09
PATIENCE = 10  # seconds for the application to come, or the focus to move


def states(accessible):
    try:
        return accessible.getState().getStates()
    except Exception:
        return []


def current(accessible):
    try:
        attributes = dict(pair.split(":", 1) for pair in accessible.getAttributes())
    except Exception:
        return False
    return (pyatspi.STATE_ACTIVE in states(accessible)
            and attributes.get("current", "false") != "false")


def objects(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from objects(child)


def application(pid):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.05)
    sys.exit("no application of process " + str(pid) + " on the accessibility bus")


def front(app):
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    for window in windows:
        if window is not None and pyatspi.STATE_ACTIVE in states(window):
            return window
    sys.exit("no window of the application is active")


def focused(window):
    for each in objects(window):
        if each is not window and pyatspi.STATE_FOCUSED in states(each):
            return each
    return None


def line(kind, accessible, *flags):
    return " ".join([kind, accessible.getRoleName(), json.dumps(accessible.name, ensure_ascii=False),
                     *flags])


def main():
    window = front(application(int(sys.argv[1])))
    print(line("window", window))
    reachable = 0
    for each in objects(window):
        if each is window:
            continue
        flags = []
        if pyatspi.STATE_SHOWING in states(each):
            flags.append("shown")
        if pyatspi.STATE_FOCUSABLE in states(each):
            flags.append("focusable")
        reachable += len(flags) == 2
        if pyatspi.STATE_ENABLED in states(each):
            flags.append("enabled")
        if current(each):
            flags.append("current")
        parent = each.parent
        if parent is not None and parent.name and parent.getRoleName() in ("filler", "panel"):
            flags.append("in " + json.dumps(parent.name, ensure_ascii=False))
        print(line("object", each, *flags))
    # Round once, and a little more, where there is somewhere to go.
    start = focused(window)
    at = start
    for _ in range(reachable + 2 if reachable > 1 else 0):
        pyatspi.Registry.generateKeyboardEvent(TAB, None, pyatspi.KEY_SYM)
        deadline = time.monotonic() + PATIENCE
        now = focused(window)
        while (now is None or now == at) and time.monotonic() < deadline:
            time.sleep(0.02)
            now = focused(window)
        if now is None or now == at:
            break
        at = now
        print(line("tab", at))
        if at == start:
            break


main()
