#!/usr/bin/python3
"""Reads the program's main menu as a screen reader does, through the desktop's accessibility bus (AT-SPI).

Usage: MenusThroughAtspi.py PROGRAM MENU [ARGUMENT...]
Run inside a session bus of its own (dbus-run-session) on a display. Starts PROGRAM with the ARGUMENTs once
the accessibility bus is up, waits for its main window's menu bar in the accessibility tree and prints one
line per finding, fields separated by tabs:
  menus   name name ...    the menu bar's children, in order
  opened  yes|no           the menu named MENU shows after its menu item's action was done
  items   name name ...    the items of that menu, read while it shows (separators and hidden items left out)
  ended   status           the program's exit status after SIGTERM (as a desktop session ends it)
With MENU given as "toolbar:FIRST:SECOND" the main window's toolbar is pressed instead of a menu read:
  answered  seconds        how long the press of the toolbar button named FIRST took to be answered
                           ("none" when it failed or the button was not found)
  dialog    role name      the window its command opened, as the bus tells it ("none" within 15 s)
  blocked   name name ...  the actions the button named SECOND offers while that window is up
  windows   count          the program's windows shown after SECOND was pressed all the same
Exit status 0 when the menu bar was found, 1 otherwise (the reason on the error stream).
"""
import os
import signal
import subprocess
import sys
import time

import pyatspi

WAIT_SECONDS = 40


def children(accessible):
    found = []
    try:
        count = accessible.childCount
    except Exception:
        return found
    for i in range(count):
        try:
            child = accessible.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            found.append(child)
    return found


def application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def menu_bar(app):
    """The first menu bar in the program's windows (a window's controls are a few levels down)."""
    level = [app]
    for _ in range(4):
        deeper = []
        for accessible in level:
            for child in children(accessible):
                try:
                    if child.getRole() == pyatspi.ROLE_MENU_BAR:
                        return child
                except Exception:
                    continue
                deeper.append(child)
        level = deeper
    return None


def shown(accessible):
    states = accessible.getState()
    return states.contains(pyatspi.STATE_VISIBLE) and states.contains(pyatspi.STATE_SHOWING)


def find(accessible, role, name, depth=8):
    """The first accessible of `role` named `name` under `accessible`, breadth first."""
    level = [accessible]
    for _ in range(depth):
        deeper = []
        for parent in level:
            for child in children(parent):
                try:
                    if child.getRole() == role and child.name == name:
                        return child
                except Exception:
                    continue
                deeper.append(child)
        level = deeper
    return None


def shown_windows(app):
    found = []
    for window in children(app):
        try:
            if shown(window):
                found.append(window)
        except Exception:
            pass
    return found


def press_toolbar(app, first, second):
    """Presses FIRST through the bus, waits for the window its command opens, then tries SECOND under it."""
    button = find(app, pyatspi.ROLE_PUSH_BUTTON, first)
    answered = "none"
    before = len(shown_windows(app))
    if button is not None:
        started = time.time()
        try:
            button.queryAction().doAction(0)
            answered = "%.2f" % (time.time() - started)
        except Exception as error:
            print("the press of %s failed: %s" % (first, error), file=sys.stderr)
    say("answered", answered)
    dialog = None
    deadline = time.time() + 15
    while time.time() < deadline and dialog is None:
        windows = shown_windows(app)
        if len(windows) > before:
            dialog = windows[-1]
        else:
            time.sleep(0.2)
    say("dialog", *(["none"] if dialog is None else [dialog.getRoleName(), dialog.name]))
    blocked = find(app, pyatspi.ROLE_PUSH_BUTTON, second)
    names = ["none"]
    if blocked is not None:
        try:
            action = blocked.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            # Pressed all the same, as a careless client would.
            action.doAction(0)
        except Exception:
            pass
    say("blocked", *names)
    time.sleep(2)
    say("windows", str(len(shown_windows(app))))
    if dialog is not None:
        for name in ("Отмена", "Закрыть", "Cancel"):
            cancel = find(dialog, pyatspi.ROLE_PUSH_BUTTON, name)
            if cancel is not None:
                try:
                    cancel.queryAction().doAction(0)
                except Exception:
                    pass
                break


def say(*fields):
    print("\t".join(fields), flush=True)


def read(program, wanted, arguments):
    # The accessibility bus is started first, so that the program finds it as it starts.
    pyatspi.Registry.getDesktop(0)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    environment.pop("AT_SPI_BUS_ADDRESS", None)
    korvel = subprocess.Popen([program] + arguments, env=environment)
    try:
        app = bar = None
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline and korvel.poll() is None:
            app = application(korvel.pid)
            bar = menu_bar(app) if app is not None else None
            if bar is not None and bar.childCount > 0:
                break
            time.sleep(0.3)
        if bar is None or bar.childCount == 0:
            state = "still running" if korvel.poll() is None else "ended with status %d" % korvel.returncode
            seen = ("not among the bus's applications" if app is None
                    else "without a menu bar" if bar is None else "with a menu bar that has no children")
            print("within %d s the program was %s (the program %s)" % (WAIT_SECONDS, seen, state), file=sys.stderr)
            return 1
        if wanted.startswith("toolbar:"):
            press_toolbar(app, *wanted.split(":")[1:3])
            return 0
        menus = children(bar)
        say("menus", *[m.name for m in menus])
        for item in menus:
            if item.name != wanted:
                continue
            action = item.queryAction()
            if action.nActions > 0:
                action.doAction(0)
            menu = children(item)[0] if item.childCount > 0 else None
            opened = False
            deadline = time.time() + 10
            while menu is not None and time.time() < deadline and not opened:
                opened = shown(menu)
                if not opened:
                    time.sleep(0.2)
            say("opened", "yes" if opened else "no")
            if menu is not None:
                say("items", *[i.name for i in children(menu)
                               if i.getRole() != pyatspi.ROLE_SEPARATOR and i.name and i.getState().contains(pyatspi.STATE_VISIBLE)])
        return 0
    finally:
        if korvel.poll() is None:
            korvel.send_signal(signal.SIGTERM)
            try:
                korvel.wait(20)
            except subprocess.TimeoutExpired:
                korvel.kill()
                korvel.wait()
        say("ended", str(korvel.returncode))


if __name__ == "__main__":
    sys.exit(read(sys.argv[1], sys.argv[2], sys.argv[3:]))
