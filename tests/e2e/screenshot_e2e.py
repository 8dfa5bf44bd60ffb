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
from harness import WIDTH, check, main, picture_pixels  # noqa: E402
from screenshot import show_readme_view, start_editor  # noqa: E402

# sdl12-compat blends the font's anti-aliased edge (its glyphs carry an alpha
# channel) by SDL 2's arithmetic, which rounds one pixel of the status line
# one level darker. Classic SDL 1.2 must match exactly.
COMPAT_ROUNDING = {(362, 542)}


def readme_picture(x, editor_path, assets):
    editor = start_editor(x, editor_path, assets)
    try:
        shot = show_readme_view(editor).data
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
