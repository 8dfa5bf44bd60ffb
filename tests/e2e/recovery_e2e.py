# SPDX-License-Identifier: MIT
"""Unsaved work kept by the real editor: every way it ends leaves a copy of
the edited map in the state folder, byte for byte what S would write, and
nothing when nothing is unsaved; the working folder only ever holds what S
wrote; a signal ends every screen, while the close button keeps working
only on the map screen."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Editor, check, main, picture_pixels  # noqa: E402
from map_rules import MapModel  # noqa: E402


def edited(x, editor_path, assets, **options):
    """An editor with one cell raised: (0, 2), one row down from the start."""
    editor = Editor(x, editor_path, assets, **options)
    editor.leave_intro()
    editor.press("KP_Down", "KP_Add", what="0,2 to rise")
    model = MapModel(64, 64, 32)
    model.raise_at(0, 2)
    return editor, model


def check_kept(editor, model, status, expected_status, what):
    check(status == expected_status, f"{what}: status {status}, expected {expected_status}: {editor.stdout()}")
    copies = editor.copies()
    check(len(copies) == 1, f"{what}: kept {sorted(copies)}")
    name, text = next(iter(copies.items()))
    check(len(name) == len("2026-12-13T10-42-05.map") and name.endswith(".map"), f"{what}: named {name}")
    check(text == model.text(), f"{what}: the copy is not what S would write")


def check_work_folder(editor, before, what):
    after = sorted(os.listdir(editor.work))
    check(after == before, f"{what}: the working folder changed: {sorted(set(after) ^ set(before))}")


def endings_on_the_map_screen(x, editor_path, assets):
    endings = [
        # (what, how, exit status: Popen gives -N for a process ended by signal N)
        ("Escape", lambda e: e.keys("Escape"), 0),
        ("the close button", lambda e: e.close_window(), 0),
        ("SIGTERM", lambda e: e.process.send_signal(signal.SIGTERM), 0),
        ("SIGINT", lambda e: e.process.send_signal(signal.SIGINT), 0),
        ("SIGHUP", lambda e: e.process.send_signal(signal.SIGHUP), -signal.SIGHUP),
    ]
    for what, end, status in endings:
        editor, model = edited(x, editor_path, assets)
        try:
            before = sorted(os.listdir(editor.work))
            end(editor)
            check_kept(editor, model, editor.wait_exit(), status, what)
            check_work_folder(editor, before, what)
        finally:
            editor.close()


def signals_end_every_screen(x, editor_path, assets):
    # The intro: nothing to keep, and no folder made for it.
    editor = Editor(x, editor_path, assets)
    try:
        intro = picture_pixels(os.path.join(assets, "intro.png"))
        editor.wait_window()
        editor.wait_screen(lambda shot: shot.data == intro, "the intro")
        editor.process.send_signal(signal.SIGTERM)
        status = editor.wait_exit()
        check(status == 0, f"SIGTERM on the intro: status {status}: {editor.stdout()}")
        check(not os.listdir(editor.state), f"the intro made {os.listdir(editor.state)}")
    finally:
        editor.close()

    # A prompt, and a message.
    for what, open_screen, signal_number, status in [
        ("SIGHUP in the S prompt", lambda e: e.press_on_panel("s"), signal.SIGHUP, -signal.SIGHUP),
        ("SIGINT on a message", lambda e: (e.press_on_panel("l"), e.type_line("missing.map")), signal.SIGINT, 0),
    ]:
        editor, model = edited(x, editor_path, assets)
        try:
            open_screen(editor)
            editor.process.send_signal(signal_number)
            check_kept(editor, model, editor.wait_exit(), status, what)
        finally:
            editor.close()


def close_button_only_on_the_map_screen(x, editor_path, assets):
    editor, model = edited(x, editor_path, assets)
    try:
        editor.press_on_panel("s")
        editor.close_window()  # dropped by the prompt, as it always was
        # The keys come after the close request: the prompt taking them shows it went on.
        editor.type_line("kept.map")
        check(editor.wait_file("kept.map") == model.text(), "the save after the close request")
        check(editor.process.poll() is None, "the close request ended the prompt")
        editor.close_window()
        status = editor.wait_exit()
        check(status == 0, f"the close button on the map screen: status {status}")
        check(editor.copies() == {}, f"saved work was kept again: {sorted(editor.copies())}")
    finally:
        editor.close()


def nothing_unsaved_nothing_kept(x, editor_path, assets):
    editor = Editor(x, editor_path, assets)
    try:
        before = sorted(os.listdir(editor.work))
        editor.leave_intro()
        # Raised and lowered again: the map is the start map, whatever was pressed.
        editor.press("KP_Down", "KP_Add", what="0,2 to rise")
        editor.press("KP_Subtract", what="0,2 to sink back")
        editor.keys("Escape")
        check(editor.wait_exit() == 0, "Escape ends with status 0")
        check(not os.listdir(editor.state), f"made {os.listdir(editor.state)} in the state folder")
        check_work_folder(editor, before, "nothing unsaved")
    finally:
        editor.close()


def quitting_when_no_copy_can_be_made(x, editor_path, assets):
    blocker = os.path.join(assets, "intro.png")  # a file where a folder should be
    editor, model = edited(x, editor_path, assets, env_extra={"XDG_STATE_HOME": blocker})
    try:
        editor.keys("Escape")
        status = editor.wait_exit(timeout=20)
        check(status == 0, f"status {status}")
        said = editor.stdout()
        check(said.startswith("mapeditor: cannot keep unsaved changes in ") and "Not a directory" in said
              and said.count("\n") == 1, f"said {said!r}")
    finally:
        editor.close()


if __name__ == "__main__":
    main([endings_on_the_map_screen, signals_end_every_screen, close_button_only_on_the_map_screen,
          nothing_unsaved_nothing_kept, quitting_when_no_copy_can_be_made])
