# SPDX-License-Identifier: MIT
"""Start-up, intro and shutdown of the real editor."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Editor, check, main, picture_pixels  # noqa: E402


def intro_then_escape(x, editor_path, assets):
    intro = picture_pixels(os.path.join(assets, "intro.png"))
    editor = Editor(x, editor_path, assets)
    try:
        editor.wait_window()
        shot = editor.wait_screen(lambda s: s.data == intro, "the intro picture")
        editor.keys("space")
        # The first frame shows the map from the origin with the panel below:
        # the intro goes, the screen is cleared, then the frame is drawn.
        editor.wait_screen(lambda s: s.data != intro and s.lit(600, 400, 728, 464), "the first frame")
        frame = editor.wait_settled()
        check(frame.lit(0, 0, 800, 400), "the map view is drawn")
        editor.keys("Escape")
        status = editor.wait_exit()
        check(status == 0, f"Escape ends with status 0, got {status}")
        del shot
    finally:
        editor.close()


def window_close_request(x, editor_path, assets):
    intro = picture_pixels(os.path.join(assets, "intro.png"))
    editor = Editor(x, editor_path, assets)
    try:
        editor.wait_window()
        editor.wait_screen(lambda s: s.data == intro, "the intro picture")
        editor.close_window()  # the intro drops the request: the key after it still leaves the intro
        editor.keys("space")
        editor.wait_screen(lambda s: s.data != intro and s.lit(600, 400, 728, 464), "the first frame")
        editor.close_window()
        status = editor.wait_exit()
        check(status == 0, f"a quit request ends with status 0, got {status}")
    finally:
        editor.close()


def missing_asset(x, editor_path, assets, relative, expected_start):
    editor = Editor(x, editor_path, assets,
                    prepare=lambda work: os.remove(os.path.join(work, relative)))
    try:
        status = editor.wait_exit()
        check(status == 1, f"a missing {relative} ends with status 1, got {status}")
        out = editor.stdout()
        check(out.startswith(expected_start), f"message: {out!r}")
        check(out.count("\n") == 1, f"one line: {out!r}")
    finally:
        editor.close()


def missing_tile(x, editor_path, assets):
    missing_asset(x, editor_path, assets, "terrain/7.png", "Unable to load terrain/7.png: ")


def missing_font(x, editor_path, assets):
    missing_asset(x, editor_path, assets, "font/font.raw", "Unable to load the font: font/font.raw: ")


def no_video_driver(x, editor_path, assets):
    editor = Editor(x, editor_path, assets, env_extra={"SDL_VIDEODRIVER": "nosuchdriver"})
    try:
        status = editor.wait_exit()
        check(status == 1, f"SDL failure ends with status 1, got {status}")
        check(editor.stdout().startswith("Unable to init SDL: "), f"message: {editor.stdout()!r}")
    finally:
        editor.close()


if __name__ == "__main__":
    main([intro_then_escape, window_close_request, missing_tile, missing_font, no_video_driver])
