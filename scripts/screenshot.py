#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Refreshes docs/screenshot.png: the real editor under a private Xvfb with a
varied map loaded. Usage: scripts/screenshot.py [build folder]"""
import math
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
from harness import Editor, XServer  # noqa: E402
from map_rules import MapModel  # noqa: E402

# Hills: (column, row, peak height, owner)
HILLS = [(14, 14, 6, 1), (40, 10, 5, 2), (28, 34, 7, 3), (52, 40, 4, 4), (10, 48, 3, 0)]


def demo_map():
    model = MapModel(64, 64, 4)
    for y in range(64):
        for x in range(y % 2, 64, 2):
            best, owner = -3.0, 0
            for hx, hy, peak, who in HILLS:
                dx = min(abs(x - hx), 64 - abs(x - hx)) / 2
                dy = abs(y - hy) / 2
                h = peak - math.hypot(dx, dy) * 0.9
                if h > best:
                    best, owner = h, who
            cell = model.cell(x, y)
            cell[0] = max(-3, min(5, int(math.floor(best))))
            if best >= 2 and owner and (x + 2 * y) % 7 != 0:
                cell[1] = owner
    # Re-level so neighbours differ by one level at most, as the editor would.
    model._smooth(range(5, -3, -1), lambda h, L: h < L - 1, lambda L: L - 1)
    for x, y in [(14, 14), (40, 10), (28, 34), (52, 40), (10, 48), (30, 20)]:
        model.set_landing_site(x, y)
    return model.text()


def start_editor(x, editor_path, assets):
    """The editor with demo.map in its working folder."""
    def prepare(work):
        with open(os.path.join(work, "demo.map"), "w") as f:
            f.write(demo_map())

    return Editor(x, editor_path, assets, prepare=prepare)


def show_readme_view(editor):
    """Loads demo.map and brings up what the README's picture shows; returns
    the screen once it has settled."""
    editor.leave_intro()
    editor.press_on_panel("l")
    editor.type_line("demo.map")
    editor.keys(*["KP_Down"] * 12, *["KP_Right"] * 13, "F2")  # cursor to (26, 24)
    editor.press_on_panel("p")
    editor.type_line("2")
    editor.move(400, 300)
    return editor.wait_settled()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    x = XServer()
    try:
        editor = start_editor(x, os.path.join(build, "editor", "mapeditor"), os.path.join(build, "assets"))
        try:
            show_readme_view(editor)
            out = os.path.join(root, "docs", "screenshot.png")
            subprocess.run(["import", "-window", "root", "PNG24:" + out], env=x.env, check=True)
            print("wrote", out)
        finally:
            editor.keys("Escape")
            editor.close()
    finally:
        x.stop()


if __name__ == "__main__":
    main()
