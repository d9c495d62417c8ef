#!/usr/bin/python3
"""Reads the program's main menu as a screen reader does, through the desktop's accessibility bus (AT-SPI).

Run inside a session bus of its own (dbus-run-session), on a display: starts the program given as the first
argument, waits for its main window's menu bar in the accessibility tree, and prints one line per finding:
  menus<TAB>name<TAB>name...     the menu bar's children, in order
  items<TAB>menu<TAB>name...     the items of that menu, found under its menu item
  opened<TAB>menu<TAB>yes|no     the menu shows after the menu item's action was done
The program is ended with SIGTERM, as a desktop session ends it. Exit status 0 when the bar was found.
"""
import os
import signal
import subprocess
import sys
import time

import pyatspi

WAIT_SECONDS = 60


def named(accessible, role):
    """The descendants of `accessible` with `role`, breadth first, never deeper than a window's controls."""
    found = []
    level = [accessible]
    for _ in range(8):
        nxt = []
        for a in level:
            try:
                count = a.childCount
            except Exception:
                continue
            for i in range(count):
                try:
                    child = a.getChildAtIndex(i)
                except Exception:
                    continue
                if child is None:
                    continue
                if child.getRole() == role:
                    found.append(child)
                nxt.append(child)
        level = nxt
    return found


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def menu_bar(app):
    for bar in named(app, pyatspi.ROLE_MENU_BAR):
        if bar.childCount > 0:
            return bar
    return None


def main():
    program = sys.argv[1]
    wanted = sys.argv[2] if len(sys.argv) > 2 else "Справочники"
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    korvel = subprocess.Popen([program], env=environment)
    status = 1
    try:
        bar = None
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline and korvel.poll() is None:
            app = application(korvel.pid)
            bar = menu_bar(app) if app is not None else None
            if bar is not None:
                break
            time.sleep(0.5)
        if bar is None:
            print("no menu bar with menus within %d s (program %s)" % (WAIT_SECONDS, "running" if korvel.poll() is None else "ended"),
                  file=sys.stderr)
            return 1
        menus = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
        print("\t".join(["menus"] + [m.name for m in menus]), flush=True)
        status = 0
        for item in menus:
            if item.name != wanted:
                continue
            menu = item.getChildAtIndex(0) if item.childCount > 0 else None
            names = [menu.getChildAtIndex(i).name for i in range(menu.childCount)] if menu is not None else []
            print("\t".join(["items", wanted] + [n for n in names if n]), flush=True)
            action = item.queryAction()
            for i in range(action.nActions):
                action.doAction(i)
                break
            shown = False
            deadline = time.time() + 10
            while menu is not None and time.time() < deadline and not shown:
                shown = menu.getState().contains(pyatspi.STATE_SHOWING)
                time.sleep(0.2)
            print("\t".join(["opened", wanted, "yes" if shown else "no"]), flush=True)
    finally:
        if korvel.poll() is None:
            korvel.send_signal(signal.SIGTERM)
            try:
                korvel.wait(20)
            except subprocess.TimeoutExpired:
                korvel.kill()
                korvel.wait()
    return status


if __name__ == "__main__":
    sys.exit(main())
