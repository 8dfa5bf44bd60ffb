# SPDX-License-Identifier: MIT
"""A user's whole pieces of work with the real editor: keys, brushes, prompts,
files and the mouse, checked through the files it saves and its screen."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Editor, check, main  # noqa: E402
from map_rules import MapModel  # noqa: E402


def started(x, editor_path, assets, prepare=None):
    editor = Editor(x, editor_path, assets, prepare=prepare)
    editor.leave_intro()
    return editor


def save(editor, name):
    editor.press_on_panel("s")
    editor.type_line(name)
    return editor.wait_file(name)


def expect_same(saved, expected):
    if saved != expected:
        got, want = saved.splitlines(), expected.splitlines()
        for i, (a, b) in enumerate(zip(got, want)):
            if a != b:
                raise AssertionError(f"line {i + 1}: saved {a!r}, expected {b!r}")
        raise AssertionError(f"saved {len(got)} lines, expected {len(want)}")


def edit_fresh_map(x, editor_path, assets):
    editor = started(x, editor_path, assets)
    try:
        model = MapModel(64, 64, 32)
        editor.keys("KP_Down", "Down", "KP_Down", *["KP_Right"] * 3, "Right", "Right")  # (10, 6)
        editor.keys("KP_Add", "KP_Add", "KP_Add")
        for _ in range(3):
            model.raise_at(10, 6)
        editor.keys("F2")
        editor.press_on_panel("p")
        editor.type_line("5")
        editor.keys("KP_Add", "KP_Next", "KP_Add")  # claim (10, 6), step to (11, 7), claim it
        model.claim(10, 6, 5)
        model.claim(11, 7, 5)
        editor.keys("F3", "KP_Add")
        model.set_landing_site(11, 7)
        editor.keys(*["Left"] * 8)  # 11 - 16 = -5: the same column as 59
        editor.keys("KP_Add", "g")
        model.set_landing_site(59, 7)
        editor.keys("F1", "KP_Subtract", "Home", "KP_Subtract", "KP_Subtract")  # (59, 7), then (58, 6)
        model.lower_at(59, 7)
        model.lower_at(58, 6)
        model.lower_at(58, 6)
        expect_same(save(editor, "edited.map"), model.text())
        editor.keys("Escape")
        check(editor.wait_exit() == 0, "Escape ends with status 0")
    finally:
        editor.close()


PREPARED = "12 8 3\n" + "\t".join(
    # a spike of 4 in a flat map, spread over odd whitespace
    ["4 2 1" if i == 14 else "0 0 0" for i in range(48)]) + "\n 99 99 99\n"


def load_edit_and_new_map(x, editor_path, assets):
    def prepare(work):
        with open(os.path.join(work, "prepared.map"), "w") as f:
            f.write(PREPARED)

    editor = started(x, editor_path, assets, prepare=prepare)
    try:
        editor.press_on_panel("l")
        editor.type_line("prepared.map")
        model = MapModel.parse(PREPARED)
        # The cursor stays at (0, 0); a raise there re-levels the whole map,
        # turning the far spike into a pyramid.
        editor.keys("KP_Add")
        model.raise_at(0, 0)
        editor.keys("F2")
        editor.press_on_panel("p")
        editor.type_line("3")
        editor.keys("KP_Down", "KP_Add")
        model.claim(0, 2, 3)
        expect_same(save(editor, "loaded.map"), model.text())

        editor.press_on_panel("n")
        editor.type_line("8")
        editor.type_line("6", field=2)
        editor.type_line("2", field=3)
        editor.keys("KP_Add")  # the cursor at (0, 2) is still on the new map
        fresh = MapModel(8, 6, 2)
        fresh.claim(0, 2, 3)  # N keeps the chosen player and brush
        expect_same(save(editor, "new.map"), fresh.text())
    finally:
        editor.close()


def clicks(x, editor_path, assets):
    editor = started(x, editor_path, assets)
    try:
        model = MapModel(64, 64, 32)
        editor.click(96, 48, "the cursor to move to 2,2")  # with the view at the origin
        editor.press("KP_Add", what="2,2 to rise")
        model.raise_at(2, 2)
        editor.click(96, 48, "the view to centre on the cursor")  # its own cell: x from -10
        # A key the editor shows between two clicks: the release is seen.
        editor.press("KP_Add", what="2,2 to rise again")
        model.raise_at(2, 2)
        editor.click(96, 48, "the cursor to move to 56,2")  # now view column -8
        editor.press("KP_Add", what="56,2 to rise")
        model.raise_at(56, 2)
        editor.click(300, 500, "the cursor to leave the map")  # the panel: no cell
        editor.keys("KP_Add")  # so the brush does nothing
        expect_same(save(editor, "clicked.map"), model.text())
    finally:
        editor.close()


def failed_load_and_save(x, editor_path, assets):
    def prepare(work):
        os.mkdir(os.path.join(work, "afolder"))

    editor = started(x, editor_path, assets, prepare=prepare)
    try:
        model = MapModel(64, 64, 32)
        editor.keys("KP_Down", "KP_Add")
        model.raise_at(0, 2)
        prompt = editor.press_on_panel("l")
        message = editor.type_line("missing.map")
        check(message.region(0, 484, 600, 500) != prompt.region(0, 484, 600, 500),
              "a message is shown for the missing file")
        check(not message.lit(0, 520, 600, 600), "the message stands alone in the panel")
        # The message's wait takes the whole queue: the next key goes only
        # once the panel shows the help lines again.
        editor.press_on_panel("space")
        prompt = editor.press_on_panel("s")
        message = editor.type_line("afolder")
        check(message.region(0, 484, 600, 500) != prompt.region(0, 484, 600, 500),
              "a message is shown for the folder")
        editor.press_on_panel("space")
        check(editor.process.poll() is None, "the editor goes on")
        expect_same(save(editor, "after.map"), model.text())
    finally:
        editor.close()


def files_that_behave(x, editor_path, assets):
    def prepare(work):
        os.mkfifo(os.path.join(work, "pipe.map"))
        with open(os.path.join(work, "real.map"), "w") as f:
            f.write("old")
        os.symlink("real.map", os.path.join(work, "link.map"))

    editor = started(x, editor_path, assets, prepare=prepare)
    try:
        model = MapModel(64, 64, 32)
        editor.keys("KP_Down", "KP_Add")
        model.raise_at(0, 2)
        intro = open(editor.path("intro.png"), "rb").read()
        for key, name in (("l", "pipe.map"), ("s", "intro.png")):
            prompt = editor.press_on_panel(key)
            message = editor.type_line(name)  # returns only once the panel shows the message
            check(message.region(0, 484, 600, 500) != prompt.region(0, 484, 600, 500),
                  f"a message is shown for {name}")
            editor.press_on_panel("space")
        check(open(editor.path("intro.png"), "rb").read() == intro, "the intro picture is untouched")
        expect_same(save(editor, "link.map"), model.text())
        check(os.path.islink(editor.path("link.map")), "the link stays a link")
        with open(editor.path("real.map")) as f:
            expect_same(f.read(), model.text())
        editor.keys("Escape")
        check(editor.wait_exit() == 0, "Escape ends with status 0")
        # The refused save left the artwork whole: the next start shows the intro.
        again = Editor(x, editor_path, assets, work=editor.work)
        try:
            again.leave_intro()
            again.keys("Escape")
            check(again.wait_exit() == 0, "the next start ends with status 0")
        finally:
            again.close()
    finally:
        editor.close()


def edge_scrolling(x, editor_path, assets):
    editor = started(x, editor_path, assets)
    try:
        start = editor.wait_settled()
        editor.move(795, 200)
        first = editor.wait_screen(lambda shot: shot.data != start.data, "the view to scroll")
        if os.environ.get("MAPEDITOR_E2E_SDL") == "compat":
            # sdl12-compat undoes each warp when a frame shows the pointer
            # again: while it is hidden SDL 2 is in relative mode, and leaving
            # that mode puts the pointer back where SDL 2 last had it. So the
            # pointer stays in the zone, held there even against xdotool, and
            # the view scrolls on: nothing more can be checked here.
            editor.wait_screen(lambda shot: shot.data != first.data, "the view to scroll on")
            check(editor.pointer()[0] > 789, "sdl12-compat walked the pointer out: the exception can go")
            return
        # Each step walks the pointer a pixel back inward, until it is out of the zone.
        editor.wait_pointer(lambda px, py: px <= 789, "the pointer to be walked out of the zone")
        scrolled = editor.wait_settled()
        check(scrolled.region(600, 400, 800, 600) != start.region(600, 400, 800, 600),
              "the minimap marker moved")
        again = editor.wait_settled()
        check(again.data == scrolled.data, "scrolling stopped once out of the zone")
    finally:
        editor.close()


if __name__ == "__main__":
    main([edit_fresh_map, load_edit_and_new_map, clicks, failed_load_and_save, files_that_behave, edge_scrolling])
