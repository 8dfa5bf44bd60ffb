# SPDX-License-Identifier: MIT
"""Maps made by `mapeditor-tool generate` go through the real editor unchanged: loaded
with L and saved with S, each file comes back byte for byte."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from editing_e2e import save, started  # noqa: E402
from harness import check, main  # noqa: E402

# A small map, and the largest with every player.
MAPS = [
    ("small.map", ["--size", "64x64", "--players", "4", "--seed", "11"]),
    ("large.map", ["--size", "256x510", "--players", "32", "--seed", "12", "--water", "55"]),
]


def load_and_save_generated(x, editor_path, assets):
    tool = os.environ["MAPEDITOR_TOOL"]  # the build's, named by the test's registration
    made = {}

    def prepare(work):
        for name, args in MAPS:
            result = subprocess.run([tool, "generate", name, *args], cwd=work, capture_output=True, text=True)
            check(result.returncode == 0, f"generate {name}: {result.stderr}")
            with open(os.path.join(work, name), "rb") as f:
                made[name] = f.read()

    editor = started(x, editor_path, assets, prepare=prepare)
    try:
        for name, _ in MAPS:
            before = editor.screenshot()
            editor.press_on_panel("l")
            editor.type_line(name)
            editor.wait_screen(lambda shot: shot.data != before.data, f"{name} to show")
            saved_name = "saved" + name
            save(editor, saved_name)
            with open(editor.path(saved_name), "rb") as f:
                saved = f.read()
            check(saved == made[name], f"{name} saved back differs from the generated file "
                                       f"({len(saved)} bytes against {len(made[name])})")
        editor.keys("Escape")
        check(editor.wait_exit() == 0, "Escape ends with status 0")
    finally:
        editor.close()


if __name__ == "__main__":
    main([load_and_save_generated])
