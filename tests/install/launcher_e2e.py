# SPDX-License-Identifier: MIT
"""The installed mapeditor launcher under a private Xvfb: started from some
other folder, it keeps the maps in the user's map folder, leaves the user's
own files alone, passes the editor's exit status on, passes on the signals
that end it, and says where unsaved changes were kept.

Usage: launcher_e2e.py CMAKE BUILD_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Editor, check, main  # noqa: E402

# The first test runs with XDG_DATA_HOME unset, whatever the caller has.
os.environ.pop("XDG_DATA_HOME", None)

TOP = tempfile.mkdtemp(prefix="mapeditor launcher ")
PREFIX = os.path.join(TOP, "pre fix")


def installed_artwork(name):
    return os.path.join(PREFIX, "share/mapeditor/artwork", name)


def started(x, launcher, elsewhere, env):
    editor = Editor(x, launcher, elsewhere, env_extra=env, intro=installed_artwork("intro.png"))
    editor.leave_intro()
    return editor


def save_and_quit(editor, folder, name):
    """Saves the start map with S into `folder` (by the launcher's choice) and quits."""
    editor.press_on_panel("s")
    editor.type_line(name)
    saved = os.path.join(folder, name)
    deadline = time.time() + 10
    while not os.path.exists(saved):
        check(time.time() < deadline, f"{saved} was not written")
        time.sleep(0.05)
    editor.keys("Escape")
    check(editor.wait_exit() == 0, f"Escape ends with status 0: {editor.stdout()}")
    with open(saved) as f:
        lines = f.read().splitlines()
    check(lines[0] == "64 64 32" and len(lines) == 2049, f"saved {len(lines)} lines, header {lines[0]!r}")
    check(os.listdir(editor.work) == ["stdout.log"], f"the starting folder got {os.listdir(editor.work)}")


def check_links(folder):
    for name in ["intro.png", "terrain", "font"]:
        link = os.path.join(folder, name)
        check(os.path.islink(link) and os.path.realpath(link) == os.path.realpath(installed_artwork(name)),
              f"{link} is not a link to the installed artwork")


def home_without_xdg_data_home(x, launcher, elsewhere):
    home = tempfile.mkdtemp(prefix="home ", dir=TOP)
    editor = started(x, launcher, elsewhere, {"HOME": home})
    try:
        folder = os.path.join(home, ".local/share/mapeditor/maps")
        save_and_quit(editor, folder, "first.map")
        check_links(folder)
    finally:
        editor.close()


def xdg_data_home_with_own_files(x, launcher, elsewhere):
    home = tempfile.mkdtemp(prefix="home ", dir=TOP)
    data = tempfile.mkdtemp(prefix="data home ", dir=TOP)
    folder = os.path.join(data, "mapeditor/maps")
    os.makedirs(folder)
    own = {"own.map": "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n", "PColors.txt": "0 0 0\n" * 32}
    for name, text in own.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    # Links to artwork elsewhere: one still there (perhaps the user's own
    # choice, so it stays), one into an installation since removed.
    old = os.path.join(TOP, "old prefix")
    os.makedirs(old, exist_ok=True)
    shutil.copy(installed_artwork("GUI.png"), old)
    os.symlink(os.path.join(old, "GUI.png"), os.path.join(folder, "GUI.png"))
    os.symlink(os.path.join(TOP, "gone prefix/share/mapeditor/font"), os.path.join(folder, "font"))
    editor = started(x, launcher, elsewhere, {"HOME": home, "XDG_DATA_HOME": data})
    try:
        save_and_quit(editor, folder, "second.map")
        check(not os.path.exists(os.path.join(home, ".local")), "the map folder under HOME was made as well")
        for name, text in own.items():
            path = os.path.join(folder, name)
            with open(path) as f:
                check(not os.path.islink(path) and f.read() == text, f"the user's own {name} was changed")
        check_links(folder)
        check(os.path.realpath(os.path.join(folder, "GUI.png")) == os.path.realpath(os.path.join(old, "GUI.png")),
              "the GUI.png link to artwork elsewhere was pointed at the installed one")
    finally:
        editor.close()


def failed_start_passes_status_on(x, launcher, elsewhere):
    data = tempfile.mkdtemp(prefix="data home ", dir=TOP)
    folder = os.path.join(data, "mapeditor/maps")
    os.makedirs(folder)
    # A map the user once saved under an artwork name stays theirs.
    with open(os.path.join(folder, "posrect.png"), "w") as f:
        f.write("4 2 2\n")
    editor = Editor(x, launcher, elsewhere, env_extra={"XDG_DATA_HOME": data})
    try:
        check(editor.wait_exit() == 1, f"status {editor.process.returncode}, expected 1")
        check(editor.stdout().startswith("Unable to load posrect.png"), f"printed {editor.stdout()!r}")
        with open(os.path.join(folder, "posrect.png")) as f:
            check(f.read() == "4 2 2\n", "the user's posrect.png was changed")
    finally:
        editor.close()


def unsaved_changes_are_named(x, launcher, elsewhere):
    home = tempfile.mkdtemp(prefix="home ", dir=TOP)
    endings = [
        # (what, how): the launcher gets the signals; the editor runs as its child
        ("Escape", lambda e: e.keys("Escape")),
        ("SIGTERM to the launcher", lambda e: e.process.send_signal(signal.SIGTERM)),
        ("SIGINT to the launcher", lambda e: e.process.send_signal(signal.SIGINT)),
        ("nothing unsaved", lambda e: e.keys("KP_Subtract", "Escape")),
    ]
    for what, end in endings:
        editor = started(x, launcher, elsewhere, {"HOME": home})
        try:
            editor.press("KP_Down", "KP_Add", what="0,2 to rise")
            end(editor)
            status = editor.wait_exit()
            check(status == 0, f"{what}: status {status}: {editor.stdout()}")
            copies = sorted(editor.copies())
            said = [line for line in editor.stdout().splitlines() if "Unsaved changes" in line]
            if what == "nothing unsaved":
                check(copies == [] and said == [], f"{what}: kept {copies}, said {said}")
                continue
            folder = os.path.join(editor.state, "mapeditor", "unsaved")
            check(len(copies) == 1 and said == [f"mapeditor: Unsaved changes kept in {folder}/{copies[0]}; "
                                                "mapeditor --recover lists them"], f"{what}: kept {copies}, said {said}")
        finally:
            editor.close()


if __name__ == "__main__":
    cmake, build = sys.argv[1], sys.argv[2]
    try:
        subprocess.run([cmake, "--install", build, "--prefix", PREFIX], check=True, capture_output=True)
        elsewhere = tempfile.mkdtemp(prefix="some other folder ", dir=TOP)
        # The harness takes the program and a folder whose copy each run starts in.
        sys.argv[1:] = [os.path.join(PREFIX, "bin/mapeditor"), elsewhere]
        main([home_without_xdg_data_home, xdg_data_home_with_own_files, failed_start_passes_status_on,
              unsaved_changes_are_named])
    finally:
        shutil.rmtree(TOP, ignore_errors=True)
