# SPDX-License-Identifier: MIT
"""The README's picture (docs/screenshot.png, made by scripts/screenshot.py)
comes out of the real editor pixel for pixel: the map view, the panel's
lines, the minimap and the GUI over them."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from harness import WIDTH, Editor, check, main, picture_pixels  # noqa: E402
from screenshot import demo_map  # noqa: E402

# sdl12-compat blends the font's anti-aliased edge (its glyphs carry an alpha
# channel) by SDL 2's arithmetic, which rounds one pixel of the status line
# one level darker. Classic SDL 1.2 must match exactly.
COMPAT_ROUNDING = {(362, 542)}


def readme_picture(x, editor_path, assets):
    def prepare(work):
        with open(os.path.join(work, "demo.map"), "w") as f:
            f.write(demo_map())

    editor = Editor(x, editor_path, assets, prepare=prepare)
    try:
        # The steps of scripts/screenshot.py.
        editor.leave_intro()
        editor.press_on_panel("l")
        editor.type_line("demo.map")
        editor.keys(*["KP_Down"] * 12, *["KP_Right"] * 13, "F2")  # cursor to (26, 24)
        editor.press_on_panel("p")
        editor.type_line("2")
        editor.move(400, 300)
        shot = editor.wait_settled().data
        reference = picture_pixels(os.path.join(ROOT, "docs", "screenshot.png"))
        differing = {}
        for i in range(0, len(shot), 3):
            if shot[i:i + 3] != reference[i:i + 3]:
                differing[(i // 3 % WIDTH, i // 3 // WIDTH)] = (tuple(shot[i:i + 3]), tuple(reference[i:i + 3]))
        allowed = COMPAT_ROUNDING if os.environ.get("MAPEDITOR_E2E_SDL") == "compat" else set()
        unexpected = {p: d for p, d in differing.items()
                      if p not in allowed or max(abs(a - b) for a, b in zip(*d)) > 1}
        check(not unexpected, f"{len(unexpected)} pixels differ from the README's picture, "
                              f"e.g. {sorted(unexpected.items())[:5]}")
        editor.keys("Escape")
        check(editor.wait_exit() == 0, "Escape ends with status 0")
        check(editor.copies() == {}, "a loaded map, never changed, was kept as unsaved")
    finally:
        editor.close()


if __name__ == "__main__":
    main([readme_picture])
