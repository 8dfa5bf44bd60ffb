# SPDX-License-Identifier: MIT
"""Reference outputs: runs mapeditor-tool's commands on fixed maps and compares what
they print, the status they end with and the files they write with the
outputs recorded in reference/ (texts byte for byte, pictures by their
decoded pixels, so a change of compression alone is no change).

  reference_outputs.py MAPEDITOR_TOOL            compare
  reference_outputs.py MAPEDITOR_TOOL --update   record the outputs anew

The artwork is the program's own (the build's, for the build's program).

A change that is meant shows in `git diff` of reference/ once recorded."""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rows import png_rows  # noqa: E402
from steps import check, run_tests  # noqa: E402

MAPEDITOR_TOOL = os.path.abspath(sys.argv[1])
UPDATE = "--update" in sys.argv[2:]
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")


def map_text(width, height, players, cell):
    """A map file whose cell at (x, y) is cell(x, y) = (height, owner, site)."""
    lines = [f"{width} {height} {players}"]
    for pair in range(height // 2):
        for x in range(width):
            lines.append("%d %d %d" % cell(x, 2 * pair + (x & 1)))
    return "\n".join(lines) + "\n"


def odd_cell(x, y):
    """Every level, heights and owners beyond what the editor makes, steep pairs."""
    heights = [-3, -2, -1, 0, 1, 2, 3, 4, 5, 7, -5]
    owners = [0, 1, 2, 3, 5, 40, 0, 2]
    return heights[(x * 3 + y * 5) % len(heights)], owners[(x + y) % len(owners)], int((x * y) % 7 == 3)


def varied_cell(x, y):
    """Smooth ground (no neighbours more than a level apart), four owners' lands and their sites."""
    height = min(5, max(-3, (abs((x % 32) - 16) + abs(y - 12)) // 3 - 3))
    owner = 1 + (x // 8) % 4 if height >= 1 and y < 20 else 0
    return height, owner, int((x, y) in ((4, 6), (12, 8), (20, 6), (28, 8)))


def changed_cell(x, y):
    height, owner, site = varied_cell(x, y)
    if (x, y) == (0, 0):
        height = 1
    if (x, y) in ((31, 1), (1, 1)):
        owner = 2
    if (x, y) == (5, 5):
        site = 1
    return height, owner, site


def wide_cell(x, y):
    """A map past the minimap's box, so the minimap is scaled down."""
    return (x // 10) % 9 - 3, (x // 40) % 3, int(x % 50 == 1)


MAPS = {
    "odd.map": map_text(8, 8, 3, odd_cell),
    "varied.map": map_text(32, 24, 4, varied_cell),
    "changed.map": map_text(32, 24, 5, changed_cell),
    "wide.map": map_text(240, 4, 2, wide_cell),
    "broken.map": "4 4 2\n0 0 0\n1 x 0\n",
}


def grey_png(width, height, value):
    """An 8-bit greyscale picture, value(x, y) per pixel, unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(value(x, y) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PICTURES = {
    # Greys on the levels and between them; steep steps the import re-levels.
    "sketch.png": grey_png(16, 6, lambda x, y: (x * 37 + y * 91) % 256),
}

# name, arguments (run in a folder holding the maps above), files it writes.
CASES = [
    ("help", ["--help"], []),
    ("info-odd", ["info", "odd.map"], []),
    ("info-varied", ["info", "varied.map"], []),
    ("info-broken", ["info", "broken.map"], []),
    ("check", ["check", "odd.map", "varied.map", "broken.map"], []),
    ("render", ["render", "varied.map", "out.png"], ["out.png"]),
    ("render-odd-grid", ["render", "odd.map", "out.png", "--grid"], ["out.png"]),
    ("render-minimap", ["render", "varied.map", "out.png", "--minimap"], ["out.png"]),
    ("render-wide-minimap", ["render", "wide.map", "out.png", "--minimap"], ["out.png"]),
    ("balance", ["balance", "varied.map"], []),
    ("balance-json", ["balance", "odd.map", "--json", "--radius", "2"], []),
    ("balance-picture", ["balance", "varied.map", "--picture", "out.png"], ["out.png"]),
    ("generate", ["generate", "new.map", "--size", "64x64", "--players", "4", "--seed", "3"], ["new.map"]),
    ("generate-refused", ["generate", "new.map", "--size", "16x16", "--players", "8", "--seed", "1"], ["new.map"]),
    ("heights-export", ["heights", "export", "odd.map", "out.png"], ["out.png"]),
    ("heights-import", ["heights", "import", "sketch.png", "new.map", "--players", "2"], ["new.map"]),
    ("diff", ["diff", "varied.map", "changed.map"], []),
    ("diff-picture", ["diff", "varied.map", "changed.map", "--limit", "2", "--picture", "out.png"], ["out.png"]),
    ("usage", ["render", "varied.map", "out.map"], ["out.map"]),
]


def png_pixels(file_name):
    """'WxH colour-type depth sha256' of a picture's decoded pixels."""
    width, height, colour, rows = png_rows(file_name)
    digest = hashlib.sha256()
    for row in rows:
        digest.update(row)
    return f"png {width}x{height} colour {colour} depth 8 pixels sha256 {digest.hexdigest()}\n"


def outcome(folder, arguments, written):
    result = subprocess.run([MAPEDITOR_TOOL] + arguments, cwd=folder, capture_output=True,
                            env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    text = "$ mapeditor-tool " + " ".join(arguments) + "\n"
    text += f"status {result.returncode}\n--- stdout\n" + result.stdout.decode() + "--- stderr\n" + result.stderr.decode()
    for name in written:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            text += f"--- {name}: not written\n"
        elif name.endswith(".png"):
            text += f"--- {name}\n" + png_pixels(path)
        else:
            with open(path, encoding="utf-8") as f:
                text += f"--- {name}\n" + f.read()
    # Nothing else may be left behind, a temporary file least of all.
    extra = sorted(set(os.listdir(folder)) - set(MAPS) - set(PICTURES) - set(written))
    if extra:
        text += "--- left behind: " + " ".join(extra) + "\n"
    return text


def case_test(name, arguments, written):
    def test():
        folder = tempfile.mkdtemp(prefix="reference-")
        try:
            for file_name, content in MAPS.items():
                with open(os.path.join(folder, file_name), "w", encoding="utf-8") as f:
                    f.write(content)
            for file_name, content in PICTURES.items():
                with open(os.path.join(folder, file_name), "wb") as f:
                    f.write(content)
            got = outcome(folder, arguments, written)
        finally:
            shutil.rmtree(folder)
        recorded = os.path.join(REFERENCE, name + ".txt")
        if UPDATE:
            with open(recorded, "w", encoding="utf-8") as f:
                f.write(got)
            return
        check(os.path.exists(recorded), f"no recorded output {recorded}: run with --update")
        with open(recorded, encoding="utf-8") as f:
            expected = f.read()
        if got != expected:
            diff = [f"  recorded: {a!r}\n  now:      {b!r}" for a, b in zip(expected.splitlines(), got.splitlines()) if a != b]
            check(False, f"{name} differs from {recorded}:\n" + "\n".join(diff[:5] or ["  (lengths differ)"]))
    return (name, test)


if __name__ == "__main__":
    os.makedirs(REFERENCE, exist_ok=True)
    run_tests([case_test(*case) for case in CASES])
