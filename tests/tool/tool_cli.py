# SPDX-License-Identifier: MIT
"""Runs mapeditor-tool as a user does: its command line, its reports, its checks and
its pictures, including the largest maps the format allows.

Usage: tool_cli.py MAPEDITOR_TOOL ASSETS OTHER_DRAWING_TABLE
"""
import contextlib
import hashlib
import json
import os
import random
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rows import png_rows  # noqa: E402
from steps import Failure, check, run_tests  # noqa: E402

TOOL = ""
ASSETS = ""
# A drawing library whose table has another layout (other_drawing_table.cpp).
OTHER_DRAWING_TABLE = ""
WORK = ""
# A render holds a band of at most 4 Mi pixels whatever the map's shape.
PEAK_LIMIT_KB = 48 * 1024
# A sanitizer build's memory holds the sanitizers' own bookkeeping too: the
# bound is for the plain build.
SANITIZED = os.environ.get("MAPEDITOR_SANITIZED") == "1"


class Run:
    def __init__(self, code, out, err, seconds, peak_kb):
        self.code, self.out, self.err = code, out, err
        self.seconds, self.peak_kb = seconds, peak_kb

    def __str__(self):
        return f"exit {self.code}, stdout {self.out!r}, stderr {self.err!r}"


def run(*args, file_size_limit=None, piped=None):
    """Runs mapeditor-tool once in a fresh child; its own peak memory comes from
    wait4. `piped`: bytes for its standard input, through a pipe."""
    def limit_writes():
        # Past the limit a write fails with EFBIG, for root as well; the
        # SIGXFSZ it raises keeps its default action, as in a shell.
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

    def feed(pipe):
        try:
            pipe.write(piped)
        except BrokenPipeError:
            pass  # it stopped reading: what it read is what counts
        finally:
            try:
                pipe.close()
            except BrokenPipeError:
                pass

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        child = subprocess.Popen([TOOL, *args], stdout=out, stderr=err, cwd=WORK,
                                 stdin=subprocess.PIPE if piped is not None else None,
                                 preexec_fn=limit_writes if file_size_limit else None)
        feeder = threading.Thread(target=feed, args=(child.stdin,)) if piped is not None else None
        if feeder:
            feeder.start()
        _, status, usage = os.wait4(child.pid, 0)
        if feeder:
            feeder.join()
        seconds = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return Run(child.returncode, out.read().decode(), err.read().decode(), seconds, usage.ru_maxrss)


def path(name):
    return os.path.join(WORK, name)


def write_text(name, text):
    with open(path(name), "w") as f:
        f.write(text)
    return path(name)


def write_map(name, width, height, players, cells):
    """cells: (height, owner, landing site) in cell-index order."""
    lines = [f"{width} {height} {players}"] + [f"{h} {o} {l}" for h, o, l in cells]
    return write_text(name, "\n".join(lines) + "\n")


def random_cells(count, seed):
    rng = random.Random(seed)
    return [(rng.randint(-3, 5), rng.randint(0, 8), int(rng.random() < 0.1)) for _ in range(count)]


def position(index, width):
    """A cell index's grid position: rows come in pairs, odd columns one row lower."""
    x = index % width
    return x, 2 * (index // width) + (x & 1)


class Png:
    def __init__(self, width, height, depth, colour, interlace, raw_length, digest):
        self.width, self.height = width, height
        self.depth, self.colour, self.interlace = depth, colour, interlace
        self.raw_length, self.digest = raw_length, digest


def read_png(file_name):
    """Walks every chunk (checking the CRCs) and inflates the IDAT stream a
    piece at a time, so that even a 300 MB picture costs little memory here."""
    inflater = zlib.decompressobj()
    raw_length = 0
    digest = hashlib.sha1()
    header = None
    with open(file_name, "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", f"{file_name}: no PNG signature")
        while True:
            head = f.read(8)
            check(len(head) == 8, f"{file_name}: ends before IEND")
            length, kind = struct.unpack(">I4s", head)
            data = f.read(length)
            crc = f.read(4)
            check(len(data) == length and len(crc) == 4, f"{file_name}: chunk {kind} cut short")
            check(zlib.crc32(kind + data) == int.from_bytes(crc, "big"), f"{file_name}: bad CRC in {kind}")
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", data)
            elif kind == b"IDAT":
                while data:
                    piece = inflater.decompress(data, 1 << 22)
                    raw_length += len(piece)
                    digest.update(piece)
                    data = inflater.unconsumed_tail
            elif kind == b"IEND":
                break
        check(f.read() == b"", f"{file_name}: bytes after IEND")
    check(header is not None, f"{file_name}: no IHDR")
    check(inflater.eof and not inflater.unused_data, f"{file_name}: the image data stream is incomplete")
    width, height, depth, colour, _, _, interlace = header
    return Png(width, height, depth, colour, interlace, raw_length, digest.hexdigest())


def check_picture(file_name, width, height):
    """A complete 8-bit RGB picture of that size: every row is a filter byte and 3 bytes a pixel."""
    png = read_png(file_name)
    check((png.width, png.height) == (width, height),
          f"{file_name}: {png.width} x {png.height}, expected {width} x {height}")
    check((png.depth, png.colour, png.interlace) == (8, 2, 0),
          f"{file_name}: depth {png.depth}, colour type {png.colour}, interlace {png.interlace}")
    check(png.raw_length == height * (1 + 3 * width),
          f"{file_name}: {png.raw_length} bytes of rows, expected {height * (1 + 3 * width)}")
    return png


def listing():
    """Every file and folder under the work folder (a stray ".tmp" file shows here)."""
    found = []
    for folder, folders, names in os.walk(WORK):
        found += [os.path.relpath(os.path.join(folder, n), WORK) for n in folders + names]
    return sorted(found)


def read_bytes(file_name):
    with open(file_name, "rb") as f:
        return f.read()


# A 4 x 4 map for two players: cells 0..7 sit at 0,0 1,1 2,0 3,1 0,2 1,3 2,2 3,3.
# Owner 5 is no player; height 7 is beyond the editor's levels; cells 1 and 3
# are landing sites.
SMALL_CELLS = [(0, 0, 0), (1, 1, 1), (2, 1, 0), (1, 2, 1), (0, 0, 0), (-1, 5, 0), (7, 1, 0), (1, 0, 0)]

# Its steep pairs, the lower cell index first. Width 4 makes 0,0 reach 2,0
# both ways round; the pair is still one pair.
SMALL_STEEP = [
    "0,0 (cell 0, height 0) and its neighbour 2,0 (cell 2, height 2) are 2 levels apart",
    "1,1 (cell 1, height 1) and its neighbour 2,2 (cell 6, height 7) are 6 levels apart",
    "1,1 (cell 1, height 1) and its neighbour 1,3 (cell 5, height -1) are 2 levels apart",
    "2,0 (cell 2, height 2) and its neighbour 2,2 (cell 6, height 7) are 5 levels apart",
    "3,1 (cell 3, height 1) and its neighbour 2,2 (cell 6, height 7) are 6 levels apart",
    "0,2 (cell 4, height 0) and its neighbour 2,2 (cell 6, height 7) are 7 levels apart",
    "1,3 (cell 5, height -1) and its neighbour 2,2 (cell 6, height 7) are 8 levels apart",
    "1,3 (cell 5, height -1) and its neighbour 3,3 (cell 7, height 1) are 2 levels apart",
    "2,2 (cell 6, height 7) and its neighbour 3,3 (cell 7, height 1) are 6 levels apart",
]


# Its faults as check reports them: the cells' own faults in cell order, then
# the steep pairs.
SMALL_FAULTS = [
    "1,3 (cell 5) has owner 5, outside 0..2",
    "2,2 (cell 6) has height 7, outside -3..5",
] + SMALL_STEEP


def test_command_line():
    helped = run("--help")
    check(helped.code == 0 and helped.out.startswith("Usage: mapeditor-tool") and helped.err == "", f"--help: {helped}")
    # A command's --help is its own: its usage and description, not every command's.
    for args, usage, absent in [
        (["info", "--help"], "Usage: mapeditor-tool info FILE\n", "mapeditor-tool render"),
        (["render", "x.map", "-h"], "Usage: mapeditor-tool render FILE OUT.png", "mapeditor-tool info"),
        (["heights", "--help"], "Usage: mapeditor-tool heights export FILE OUT.png [--compression fast|small] |\n"
                                 "                              import",
         "mapeditor-tool diff"),
        (["heights", "import", "--help"], "Usage: mapeditor-tool heights import IN.png OUT.map\n", "export:"),
    ]:
        own = run(*args)
        check(own.code == 0 and own.out.startswith(usage) and absent not in own.out and "Exit status" in own.out,
              f"mapeditor-tool {' '.join(args)}: {own}")
    check(run("bogus", "--help").out == helped.out, "an unknown command's --help is the whole help")
    wrong = [
        [],
        ["inform", "a.map"],
        ["info"],
        ["info", "a.map", "b.map"],
        ["info", "a.map", "--colour"],
        ["render", "a.map", "b.map"],
        ["check", "x.map", "--grid"],
        ["render", "x.map"],
        ["render", "x.map", "x.png", "--assets"],
        ["render", "x.map", "x.png", "--grid", "--minimap"],
        ["heights"],
        ["heights", "draw", "a.map"],
        ["heights", "export", "a.map", "b.png", "--players", "2"],
        ["render", "x.map", "x.png", "--compression", "best"],
        ["render", "x.map", "x.png", "--compression=FAST"],
        ["balance", "x.map", "--compression", "small"],
        ["diff", "x.map", "y.map", "--compression", "small"],
    ]
    for args in wrong:
        result = run(*args)
        check(result.code == 2 and result.out == "" and result.err.startswith("mapeditor-tool: "),
              f"mapeditor-tool {' '.join(args)}: {result}")
    # An option given twice is refused whatever the command, not the last
    # one taken; an empty name or value is refused by name, never shown as
    # an empty word.
    for args, why in [
        (["generate", "a.map", "--size", "8x8", "--players", "4", "--players", "32"], "--players is given twice"),
        (["render", "x.map", "x.png", "--grid", "--grid"], "--grid is given twice"),
        (["balance", "x.map", "--radii=4,6", "--radii", "9"], "--radii is given twice"),
        (["heights", "import", "x.png", "a.map", "--onto", "a.map", "--onto=b.map"], "--onto is given twice"),
        (["render", "x.map", "x.png", "--assets="], "--assets is given an empty value"),
        (["generate", "a.map", "--size", "8x8", "--players", ""], "--players is given an empty value"),
        (["info", ""], "the map's name is empty"),
        (["check", "x.map", ""], "the map's name is empty"),
        (["diff", "x.map", ""], "the map's name is empty"),
        (["heights", "import", "", "a.map"], "the picture's name is empty"),
        ([""], "no command given"),
        (["heights", ""], "heights needs export or import"),
    ]:
        result = run(*args)
        check(result.code == 2 and result.out == "" and
              result.err == f"mapeditor-tool: {why}\nTry 'mapeditor-tool --help'.\n", f"mapeditor-tool {args}: {result}")
    check(not os.path.exists(path("b.map")), "a refused render wrote its picture file")
    # A map that happens to be named like a picture is never drawn over itself.
    same = write_map("same.png", 2, 2, 1, [(0, 0, 0), (0, 0, 0)])
    kept = read_bytes(same)
    result = run("render", same, os.path.join(WORK, ".", "same.png"))
    check(result.code == 2 and "would replace the map" in result.err, f"render onto its own map: {result}")
    check(read_bytes(same) == kept, "rendering onto the map file changed it")


def test_info():
    small = write_map("small.map", 4, 4, 2, SMALL_CELLS)
    result = run("info", small)
    bar14, bar27, bar40 = "#" * 14, "#" * 27, "#" * 40
    expected = "\n".join([
        f"File: {small}",
        "Size: 4 x 4 (8 cells)",
        "Players: 2",
        "Landing sites: 2",
        "",
        "Owner       Cells    Share     Land    Water  Landing sites",
        "none            3    37.5%        1        2              0",
        "1               3    37.5%        3        0              1",
        "2               1    12.5%        1        0              1",
        "5*              1    12.5%        0        1              0",
        "(* an owner that is not one of the map's players)",
        "",
        "Landing sites on water: none",
        "",
        "Height      Cells    Share",
        "-3              0     0.0%",
        "-2              0     0.0%",
        "-1              1    12.5%  " + bar14,
        "0               2    25.0%  " + bar27,
        "1               3    37.5%  " + bar40,
        "2               1    12.5%  " + bar14,
        "3               0     0.0%",
        "4               0     0.0%",
        "5               0     0.0%",
        "7               1    12.5%  " + bar14,
        "",
        "Neighbouring pairs more than one level apart: 9",
    ]) + "\n"
    check(result.code == 0 and result.err == "", f"info: {result}")
    if result.out != expected:
        raise Failure("info printed\n" + result.out + "instead of\n" + expected)

    missing = run("info", path("missing.map"))
    check(missing.code == 1 and missing.out == "" and
          missing.err == f"mapeditor-tool: {path('missing.map')}: Cannot open the file: No such file or directory\n",
          f"info on a missing file: {missing}")


def test_check():
    # Mixed whitespace and no final newline: the format allows any whitespace.
    clean = write_text("clean.map", "4\t2 1\n0 0 0  1 1 1\n\n1 0 0\r\n1 1 0")
    result = run("check", clean)
    check(result.code == 0 and result.out == "" and result.err == "", f"check on a clean map: {result}")

    # Width 8, one row pair: 0,0 and 1,1 meet 6,0 and 7,1 across the wrap
    # seam; 4,0 and 6,0 meet in the middle.
    seam = write_map("seam.map", 8, 2, 1, [(h, 0, 0) for h in (0, 0, 0, 0, 0, 1, 2, 2)])
    missing = path("missing.map")
    faults = [
        ("missing file", missing, [f"{missing}: Cannot open the file: No such file or directory"]),
        ("header not a number", write_text("word.map", "4\nfour 1\n"),
         ["line 2: the height is not a number"]),
        ("header ends early", write_text("short.map", "4 4\n"),
         ["line 2: the file ends before the number of players"]),
        ("odd size", write_text("odd.map", "3 2 1\n0 0 0\n0 0 0\n0 0 0\n"),
         ["line 1: map size 3 x 2 is not even, non-zero and at most 65535 cells"]),
        ("one cell too many", write_text("huge.map", "256 512 1\n"),
         ["line 1: map size 256 x 512 is not even, non-zero and at most 65535 cells"]),
        ("cell field not a number", write_text("field.map", "4 2 1\n0 0 0\n0 x 0\n0 0 0\n0 0 0\n"),
         ["line 3: the owner of cell 1 of 4 is not a number"]),
        ("file ends in the cells", write_text("cut.map", "4 2 1\n0 0 0\n0 0"),
         ["line 3: the file ends before the landing site of cell 1 of 4"]),
        ("heights, owners and steep slopes", write_map("steep.map", 4, 4, 2, SMALL_CELLS), SMALL_FAULTS),
        ("landing-site values", write_text("landing.map", "4 2 1\n0 0 2\n0 0 1\n1 0 -1\n0 0 012345678901\n"), [
            "0,0 (cell 0) has landing-site value 2 (line 2), not 0 or 1",
            "2,0 (cell 2) has landing-site value -1 (line 4), not 0 or 1",
            "3,1 (cell 3) has a landing-site value of ten digits or more (line 5), not 0 or 1",
        ]),
        ("header numbers the editor reads as others", write_text("wraps.map", "65540 2\n300\n" + "0 0 0\n" * 4), [
            "line 1: the width 65540 is read as 4",
            "line 2: the number of players 300 is read as 44",
        ]),
        ("a negative width, a height of ten digits", write_text("wide.map", "-65532 4294967298 1\n" + "0 0 0\n" * 4), [
            "line 1: the width -65532 is read as 4",
            "line 1: the height has ten digits or more and is read as 2",
        ]),
        ("steep slopes across the seam", seam, [
            "0,0 (cell 0, height 0) and its neighbour 7,1 (cell 7, height 2) are 2 levels apart",
            "0,0 (cell 0, height 0) and its neighbour 6,0 (cell 6, height 2) are 2 levels apart",
            "1,1 (cell 1, height 0) and its neighbour 7,1 (cell 7, height 2) are 2 levels apart",
            "4,0 (cell 4, height 0) and its neighbour 6,0 (cell 6, height 2) are 2 levels apart",
        ]),
    ]
    for what, file_name, lines in faults:
        result = run("check", file_name)
        expected = "".join(f"{line}\n" for line in
                           (l if l.startswith(file_name) else f"{file_name}: {l}" for l in lines))
        check(result.code == 1 and result.out == expected,
              f"check, {what}: expected exit 1 and\n{expected}got {result}")

    # Several files: every fault of each, in the order given; clean files are silent.
    steep = path("steep.map")
    result = run("check", clean, steep, missing, clean)
    expected = "".join(f"{steep}: {line}\n" for line in SMALL_FAULTS) + \
        f"{missing}: Cannot open the file: No such file or directory\n"
    check(result.code == 1 and result.out == expected, f"check of several files: expected\n{expected}got {result}")
    result = run("check", clean, clean)
    check(result.code == 0 and result.out == "" and result.err == "", f"check of clean files: {result}")
    for args in (["check"], ["check", "-", clean, "-"]):
        result = run(*args)
        check(result.code == 2 and result.out == "" and result.err.startswith("mapeditor-tool: "), f"{args}: {result}")

# 16 x 2 of land (one row pair) with sites at columns 0 and 14: one step
# apart round the seam; columns 7 and 15 are as near to one as to the other.
SEAM_CELLS = [(1, 1 if x == 0 else 2 if x == 14 else 0, int(x in (0, 14))) for x in range(16)]


def test_balance():
    seam = write_map("seam.map", 16, 2, 2, SEAM_CELLS)
    result = run("balance", seam)
    expected = "\n".join([
        f"File: {seam}",
        "Radius: 6",
        "Radii: 4, 6, 9, 12",
        "Landing sites: 2",
        "Landmasses: 1",
        "",
        "Position      Owner  Local land  Territory  Territory flat  Nearest opponent  By land  Landmass  Flat land at"
        "     4     6     9    12",
        "0,0               1          16          7               7                 1        1         1"
        "                  16    16    16    16",
        "14,0              2          16          7               7                 1        1         1"
        "                  16    16    16    16",
        "",
        "Local-land ratio (min / max):       1.0000",
        "Territory fairness (Jain's index):  1.0000",
        "Opponent ratio (min / median):      1.0000",
        "Flat-land ratio at radius 4 (min / max): 1.0000",
        "Flat-land ratio at radius 6 (min / max): 1.0000",
        "Flat-land ratio at radius 9 (min / max): 1.0000",
        "Flat-land ratio at radius 12 (min / max): 1.0000",
        "Territory flat-land ratio (min / max): 1.0000",
        "",
        "Reach: 12 steps (the larger of 12 and half the median nearest opponent)",
        "Flat-land ratio (min / max) at each radius up to the reach:",
        "Radius   Ratio  Poorest (flat land)  Richest (flat land)",
        "     3  1.0000  0,0: 13              0,0: 13",
    ] + [f"{r:6}  1.0000  0,0: 16              0,0: 16" for r in range(4, 13)] + [
        "",
        # Both rows are on the map's edges, so erosion takes all the land.
        "Thin connections: 1 (widen the land round the cells listed, from the first site's side)",
        "Landmass 1, 0,0 to 14,0, 2 cells: 0,0 14,0",
    ]) + "\n"
    check(result.code == 0 and result.err == "", f"balance: {result}")
    if result.out != expected:
        raise Failure("balance printed\n" + result.out + "instead of\n" + expected)

    result = run("balance", seam, "--json", "--radius=1", "--radii", "6,2,6")
    check(result.code == 0 and result.err == "", f"balance --json: {result}")
    report = json.loads(result.out)
    check(report == {
        "radius": 1, "radii": [1, 2, 6], "landmasses": 1,
        "sites": [{"x": 0, "y": 0, "owner": 1, "localLand": 5, "territory": 7, "territoryFlatLand": 7,
                   "nearestOpponent": 1, "nearestOpponentByLand": 1, "landmass": 1, "flatLand": [5, 9, 16]},
                  {"x": 14, "y": 0, "owner": 2, "localLand": 5, "territory": 7, "territoryFlatLand": 7,
                   "nearestOpponent": 1, "nearestOpponentByLand": 1, "landmass": 1, "flatLand": [5, 9, 16]}],
        "localLandRatio": 1.0, "territoryJain": 1.0, "opponentRatio": 1.0,
        "flatRatio": [1.0, 1.0, 1.0], "reach": 12,
        "profile": [{"radius": 3, "ratio": 1.0, "flatLand": [13, 13]}] +
                   [{"radius": r, "ratio": 1.0, "flatLand": [16, 16]} for r in range(4, 13)],
        "territoryFlatRatio": 1.0,
        "thinConnections": [{"landmass": 1, "sites": [0, 1], "cells": [[0, 0], [14, 0]]}]},
          f"balance --json: {report}")

    # One site read from standard input: its row, and nothing to compare.
    lone = write_map("lone.map", 4, 2, 1, [(1, 1, 1), (0, 0, 0), (1, 0, 0), (1, 0, 0)])
    with open(lone) as f:
        child = subprocess.run([TOOL, "balance", "-"], stdin=f, capture_output=True, text=True, cwd=WORK)
    check(child.returncode == 0 and child.stdout.startswith("File: standard input\n") and
          child.stdout.endswith("0,0               1           3          3               3                 -        -"
                                "         1                   3     3     3     3\n\n"
                                "Fewer than two landing sites: nothing to compare.\n"), f"balance -: {child}")
    report = json.loads(run("balance", lone, "--json").out)
    check(report["sites"][0]["nearestOpponent"] is None and report["sites"][0]["nearestOpponentByLand"] is None and
          report["localLandRatio"] is None and report["territoryJain"] is None and report["opponentRatio"] is None and
          report["flatRatio"] == [None] * 4 and report["territoryFlatRatio"] is None and report["reach"] == 12 and
          report["profile"][-1] == {"radius": 12, "ratio": None, "flatLand": [3]} and report["thinConnections"] == [],
          f"one site as JSON: {report}")
    empty = json.loads(run("balance", write_map("empty.map", 2, 2, 0, [(0, 0, 0)] * 2), "--json").out)
    check(empty["sites"] == [] and empty["opponentRatio"] is None, f"no site as JSON: {empty}")

    # A winding strip of land, longer than the map is wide or high: a radius
    # beyond the map's cells measures all of it, as its length does. Columns
    # 0, 4, 8 and 12 of a 16 x 32 map, joined at 2,30, 6,0 and 10,30; the
    # site at 0,0 is 66 steps from the end at 12,0.
    strip = {(x, y) for x in (0, 4, 8, 12) for y in range(0, 32, 2)} | {(2, 30), (6, 0), (10, 30)}
    snake = write_map("snake.map", 16, 32, 1, [(int(position(i, 16) in strip), int(i == 0), int(i == 0))
                                               for i in range(16 * 16)])
    for radius, land in (("65535", 67), ("66", 67), ("65", 66)):
        report = json.loads(run("balance", snake, "--json", "--radius", radius).out)
        check(report["sites"][0]["localLand"] == land, f"radius {radius}: {report['sites']}, expected {land}")
    # More landing sites than a map can have players: refused, in one line.
    crowded = write_map("crowded.map", 32, 16, 32, [(1, 0, 1)] * 256)
    result = run("balance", crowded)
    check(result.code == 1 and result.out == "" and
          result.err == f"mapeditor-tool: {crowded}: 256 landing sites, more than the 255 players a map can have\n",
          f"balance of 256 sites: {result}")
    result = run("balance", write_map("full.map", 32, 16, 32, [(1, 0, int(i < 255)) for i in range(256)]), "--json")
    check(result.code == 0 and len(json.loads(result.out)["sites"]) == 255, f"balance of 255 sites: {result}")

    # At most 16 radii, each a column of the table and a measure over the map.
    report = json.loads(run("balance", seam, "--json", "--radii", ",".join(str(r) for r in range(16))).out)
    check(report["radii"] == list(range(16)), f"balance with 16 radii: {report['radii']}")
    result = run("balance", seam, "--radii", ",".join(str(r) for r in range(17)))
    check(result.err.startswith("mapeditor-tool: --radii takes at most 16 radii, not 17\n"), f"17 radii: {result}")

    result = run("balance", seam, "--picture", "seam.png", "--assets", ASSETS)
    check(result.code == 0 and result.out.startswith(f"File: {seam}\n"), f"balance --picture: {result}")
    check_picture(path("seam.png"), 16 * 32, 32 + 16)

    result = run("balance", seam, "--plot", "seam.svg")
    with open(path("seam.svg"), encoding="utf-8") as f:
        svg = f.read()
    check(result.code == 0 and result.out.startswith(f"File: {seam}\n") and svg.startswith("<svg ") and
          svg.count("<polyline") == 2 and ">reach 12<" in svg, f"balance --plot: {result}")

    # The same plot as a PNG picture.
    result = run("balance", seam, "--plot", "seam-plot.png")
    check(result.code == 0 and result.out.startswith(f"File: {seam}\n"), f"balance --plot png: {result}")
    check_picture(path("seam-plot.png"), 1280, 800)

    before = listing()
    failures = [
        (["balance", seam, "--plot", "plot.txt"], 2), (["balance", seam, "--plot", "nowhere/plot.png"], 3),
        (["balance", seam, "--teams", "0"], 2), (["balance", seam, "--teams", "33"], 2),
        (["balance", seam, "--teams", "two"], 2), (["balance", seam, "--teams", "3"], 1),
        (["balance", seam, "--plot", "nowhere/plot.svg"], 3),
        (["balance"], 2), (["balance", seam, seam], 2), (["balance", seam, "--radius", "-1"], 2),
        (["balance", seam, "--radius", "65536"], 2), (["balance", seam, "--radius", "six"], 2),
        (["balance", seam, "--radii", ""], 2), (["balance", seam, "--radii", "4,,6"], 2),
        (["balance", seam, "--radii", "4,-6"], 2), (["balance", seam, "--radii", "4,65536"], 2),
        (["balance", seam, "--radii", ",".join(str(r) for r in range(17))], 2),
        (["balance", seam, "--picture", "out.map"], 2), (["balance", seam, "--picture", seam], 2),
        (["balance", seam, "--assets", ASSETS], 2), (["balance", path("missing.map")], 1),
        (["balance", seam, "--picture", "nowhere/out.png"], 3),
        (["balance", seam, "--picture", "out.png", "--assets", "/nonexistent"], 3),
    ]
    for args, code in failures:
        result = run(*args)
        check(result.code == code and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              result.err.count("\n") <= 2, f"{args}: expected exit {code}, got {result}")
    check(listing() == before, f"failed balance runs left files: {listing()}")


def test_generate():
    wrong = [
        ["generate"], ["generate", "a.map"], ["generate", "a.map", "--players", "2"],
        ["generate", "a.map", "--size", "64x64"], ["generate", "a.map", "b.map", "--size", "64x64", "--players", "2"],
        ["generate", "-", "--size", "64x64", "--players", "2"], ["generate", "", "--size", "64x64", "--players", "2"],
        ["generate", "a.png", "--size", "64x64", "--players", "2"],
    ] + [["generate", "a.map", "--size", size, "--players", "2"]
         for size in ("63x64", "64x63", "0x64", "64x0", "256x512", "64", "64x", "x64", "64x64x2", "-64x64", "64X64")] \
      + [["generate", "a.map", "--size", "64x64", "--players", p] for p in ("33", "-1", "two", "")] \
      + [["generate", "a.map", "--size", "64x64", "--players", "2", "--water", w] for w in ("101", "-1", "40%")] \
      + [["generate", "a.map", "--size", "64x64", "--players", "2", "--seed", s] for s in ("-1", "4294967296", "1e3")] \
      + [["generate", "a.map", "--size", "64x64", "--players", "2", "--layout", l]
         for l in ("", "island", "Pangaea", "continents,islands")] \
      + [["generate", name, "--size", "64x64", "--players", "2"] for name in ("x.png", "x.PNG")] \
      + [["generate", "a.map", "--size", "64x64", "--players", "2", "--symmetry", y]
         for y in ("", "Mirror", "rotation", "mirror,rotate")] \
      + [["generate", "a.map", "--size", "64x64", "--players", "2", "--teams", k] for k in ("0", "33", "two", "")]
    for args in wrong:
        result = run(*args)
        check(result.code == 2 and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              result.err.count("\n") == 2, f"{args}: {result}")
    check(listing() == [], f"refused command lines wrote {listing()}")

    result = run("generate", "gen.map", "--size", "64x64", "--players", "4", "--seed", "5")
    check(result.code == 0 and result.err == "" and
          result.out == "gen.map: 64x64, 4 players, seed 5, water 40.0%, continents\n", f"generate: {result}")
    again = run("generate", "again.map", "--seed", "5", "--players", "4", "--water", "40", "--size", "64x64")
    check(again.code == 0 and read_bytes(path("again.map")) == read_bytes(path("gen.map")),
          "the same arguments made different files")
    checked = run("check", "gen.map")
    check(checked.code == 0 and checked.out == "", f"check of a generated map: {checked}")
    report = json.loads(run("balance", "gen.map", "--json").out)
    check(len(report["sites"]) == 4 and report["radii"] == [4, 6, 9, 12] and
          all(r >= bar for r, bar in zip(report["flatRatio"], (0.85, 0.85, 0.75, 0.75))) and
          report["territoryJain"] >= 0.9 and report["opponentRatio"] >= 0.8, f"a generated map is unfair: {report}")
    # Each layout by name: islands give every site its own landmass, pangaea one for all.
    for layout, landmasses in (("islands", 4), ("pangaea", 1)):
        result = run("generate", f"{layout}.map", "--size", "64x64", "--players", "4", "--seed", "5", "--layout", layout)
        check(result.code == 0 and result.out.endswith(f", {layout}\n"), f"generate --layout {layout}: {result}")
        report = json.loads(run("balance", f"{layout}.map", "--json").out)
        check(len({site["landmass"] for site in report["sites"]}) == landmasses, f"{layout}: {report}")

    # A map that repeats for each player, and a teams map: every site measures
    # the same as the others on the first; teams show in balance --teams.
    result = run("generate", "rotate.map", "--size", "128x64", "--players", "4", "--seed", "5", "--layout", "pangaea",
                 "--symmetry", "rotate")
    check(result.code == 0 and
          result.out == "rotate.map: 128x64, 4 players, seed 5, water 40.0%, pangaea, rotate symmetry\n",
          f"generate --symmetry rotate: {result}")
    report = json.loads(run("balance", "rotate.map", "--json").out)
    figures = [{k: v for k, v in site.items() if k not in ("x", "y", "owner")} for site in report["sites"]]
    check(len(figures) == 4 and all(f == figures[0] for f in figures) and report["opponentRatio"] == 1,
          f"rotate: sites measure differently: {report}")
    result = run("generate", "teams.map", "--size", "64x64", "--players", "4", "--seed", "5", "--layout", "pangaea",
                 "--teams", "2")
    check(result.code == 0 and result.out.endswith(", pangaea, teams of 2\n"), f"generate --teams: {result}")
    teams = json.loads(run("balance", "teams.map", "--json", "--teams", "2").out)["teams"]
    check([t["players"] for t in teams["teams"]] == [[1, 2], [3, 4]] and len(teams["flatRatio"]) == len(teams["radii"]),
          f"balance --teams: {teams}")
    text = run("balance", "teams.map", "--teams", "2").out
    check("Team territory ratio (poorest / richest): " in text, f"balance --teams as text: {text}")

    # One site shares no continent: the line names the layout the map has.
    result = run("generate", "one.map", "--size", "64x64", "--players", "1", "--seed", "5")
    check(result.code == 0 and result.out == "one.map: 64x64, 1 player, seed 5, water 40.0%, "
          "pangaea (one landing site shares no continent)\n", f"generate one player: {result}")

    # Without --seed the chosen seed is printed, and makes the same map again.
    chosen = run("generate", "chosen.map", "--size", "32x16", "--players", "2", "--water", "25")
    words = chosen.out.split()
    check(chosen.code == 0 and len(words) == 9 and words[4] == "seed", f"generate without a seed: {chosen}")
    repeat = run("generate", "repeat.map", "--size", "32x16", "--players", "2", "--water", "25", "--seed",
                 words[5].rstrip(","))
    check(repeat.code == 0 and read_bytes(path("repeat.map")) == read_bytes(path("chosen.map")),
          f"seed {words[5]} did not make the same map again")

    # The largest map, 32 players, replacing an earlier file.
    result = run("generate", "gen.map", "--size", "256x510", "--players", "32", "--seed", "1", "--water", "30")
    check(result.code == 0 and result.out == "gen.map: 256x510, 32 players, seed 1, water 30.0%, continents\n",
          f"generate 256x510: {result}")
    print(f"  generate 256x510, 32 players: {result.seconds:.2f} s")
    check(read_bytes(path("gen.map")).startswith(b"256 510 32\n"), "the larger map did not replace the first")

    # Refusals and failed writes leave an existing file as it was and no other file.
    old = write_text("old.map", "the old map")
    before = listing()
    for args, code, reason in [
        (["--size", "64x64", "--players", "32"], 1,
         "64x64 with 40% water has 2048 cells, 1229 of them land; continents for 16 landing sites or more need "
         "256 cells a site, so 32 need 8192 (4916 of land)"),
        (["--size", "64x64", "--players", "3", "--symmetry", "rotate"], 1,
         "64 does not serve 3 players; widths 60 and 66 do"),
        (["--size", "64x64", "--players", "4", "--symmetry", "mirror"], 1, "4 players need teams of 2 (--teams 2)"),
        (["--size", "64x64", "--players", "6", "--teams", "4"], 1, "6 players cannot make teams of 4"),
        (["--size", "64x64", "--players", "3", "--water", "100"], 1,
         "64x64 with 100% water has 0 land cells; 3 landing sites need 75 or more"),
        (["--size", "64x64", "--players", "4", "--water", "99"], 1,
         "64x64 with 99% water has 20 land cells; 4 landing sites need 100 or more"),
        (["--size", "64x64", "--players", "4", "--water", "0", "--layout", "islands"], 1,
         "64x64 with 0% water has no water to part landmasses; islands for 4 landing sites needs 4 of them"),
    ]:
        result = run("generate", old, *args)
        check(result.code == code and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              reason in result.err and result.err.count("\n") == 1, f"generate {args}: {result}")
        check(read_bytes(old) == b"the old map", f"generate {args} changed the old file")
    result = run("generate", "nowhere/new.map", "--size", "16x16", "--players", "2")
    check(result.code == 3 and result.out == "" and result.err.startswith("mapeditor-tool: nowhere/new.map: "),
          f"generate into a missing folder: {result}")
    result = run("generate", old, "--size", "256x510", "--players", "2", file_size_limit=4096)
    check(result.code == 3 and result.out == "" and
          result.err == f"mapeditor-tool: {old}: Cannot write the file: File too large\n", f"generate past ulimit -f: {result}")
    check(read_bytes(old) == b"the old map", "generate past the file size limit changed the old file")
    check(listing() == before, f"failed generate runs left files: {listing()}")


def test_untypeable_names():
    """A map written under a name the editor's L cannot type is written all
    the same, with a warning, by every command that writes maps."""
    def warning(name):
        return (f"mapeditor-tool: warning: the editor's L cannot load {name}: its file names hold only a-z, 0-9 and '.', "
                f"at most 62 of them\n")
    steps = [
        (["generate", "my_map.map", "--size", "16x16", "--players", "2", "--seed", "1"], "my_map.map", True),
        (["heights", "export", "my_map.map", "heights.png"], None, False),
        (["heights", "import", "heights.png", "Big.map"], "Big.map", True),
        (["tiled", "export", "my_map.map", "my.tmx"], None, False),
        (["tiled", "import", "my.tmx", "sub/back.map"], "sub/back.map", False),
        (["tiled", "import", "my.tmx", "Back.map"], "Back.map", True),
    ]
    os.mkdir(path("sub"))
    for args, written, warned in steps:
        result = run(*args)
        check(result.code == 0 and result.err == (warning(written) if warned else ""), f"{args}: {result}")
        check(written is None or os.path.exists(path(written)), f"{args} wrote no {written}")


def test_render():
    small = write_map("small.map", 4, 4, 2, SMALL_CELLS)
    plain = run("render", small, "small.png", "--assets", ASSETS)
    check(plain.code == 0 and plain.out == "" and plain.err == "", f"render: {plain}")
    plain_png = check_picture(path("small.png"), 4 * 32, 4 * 16 + 16)
    gridded = run("render", small, "grid.png", "--grid", f"--assets={ASSETS}")
    check(gridded.code == 0, f"render --grid: {gridded}")
    check(check_picture(path("grid.png"), 128, 80).digest != plain_png.digest, "--grid drew no grid")
    # The pictures need only the terrain tiles and the colour table.
    os.mkdir(path("bare"))
    shutil.copytree(os.path.join(ASSETS, "terrain"), path("bare/terrain"))
    shutil.copy(os.path.join(ASSETS, "PColors.txt"), path("bare"))
    bare = run("render", small, "bare.png", "--assets", path("bare"))
    check(bare.code == 0 and check_picture(path("bare.png"), 128, 80).digest == plain_png.digest,
          f"render with only terrain/ and PColors.txt: {bare}")
    shutil.rmtree(path("bare"))
    os.remove(path("bare.png"))

    mini = run("render", small, "mini.png", "--minimap", "--assets", ASSETS)
    check(mini.code == 0, f"render --minimap: {mini}")
    check_picture(path("mini.png"), 8, 4)
    # The largest map whose minimap is still one pixel per cell pair.
    edge = write_map("edge.map", 100, 200, 4, random_cells(100 * 100, 1))
    mini = run("render", edge, "edge.PNG", "--minimap", "--assets", ASSETS)
    check(mini.code == 0, f"render --minimap of 100 x 200: {mini}")
    check_picture(path("edge.PNG"), 200, 200)

    # Failures: each leaves an existing picture as it was, and makes no file,
    # temporary or not.
    old = b"the old picture"
    with open(path("old.png"), "wb") as f:
        f.write(old)
    os.mkdir(path("dir.png"))
    noisy = write_map("noisy.map", 64, 64, 8, random_cells(64 * 32, 2))
    cut = write_text("cut.map", "4 2 1\n0 0 0\n0 0")
    failures = [
        ("a map that cannot be loaded", ["render", cut, "fresh.png", "--assets", ASSETS], {}, 1, ""),
        ("a map that cannot be loaded, over a picture", ["render", cut, "old.png"], {}, 1, ""),
        ("no artwork folder", ["render", small, "old.png", "--assets", "/nonexistent"], {}, 3, ""),
        ("artwork folder without the artwork", ["render", small, "old.png", "--assets", WORK], {}, 3, ""),
        ("a write past the file size limit", ["render", noisy, "old.png", "--assets", ASSETS],
         {"file_size_limit": 4096}, 3, "mapeditor-tool: old.png: Cannot write the file: File too large\n"),
        ("an output folder that does not exist", ["render", small, "nowhere/out.png", "--assets", ASSETS], {}, 3,
         ""),
        ("an output that is a folder", ["render", small, "dir.png", "--assets", ASSETS], {}, 3, ""),
    ]
    before = listing()
    for what, args, options, code, why in failures:
        result = run(*args, **options)
        check(result.code == code and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              (not why or result.err == why), f"render, {what}: expected exit {code}, got {result}")
        check(read_bytes(path("old.png")) == old, f"render, {what}: the old picture changed")
        check(listing() == before, f"render, {what}: the files became {listing()}, not {before}")

    # The same write without the limit replaces the old picture.
    result = run("render", noisy, "old.png", "--assets", ASSETS)
    check(result.code == 0, f"render over an existing picture: {result}")
    check_picture(path("old.png"), 64 * 32, 64 * 16 + 16)


def test_outputs():
    # Every command's outputs are checked before anything is read: never one
    # of its inputs (through links too), never named against their kind,
    # never the editor's own artwork; refused in one line with status 2,
    # every file as it was.
    small = write_map("small.map", 4, 4, 2, SMALL_CELLS)
    check(run("heights", "export", small, "sketch.png").code == 0, "heights export failed")
    shutil.copy(path("sketch.png"), path("heightmap"))
    check(run("tiled", "export", small, "small.tmx", "--assets", ASSETS).code == 0, "tiled export failed")
    for link, to in [("out.map", "sketch.png"), ("pic.png", "small.map"), ("out.tmx", "small.map"),
                     ("t-terrain.png", "small.map"), ("tmx.map", "small.tmx")]:
        os.symlink(to, path(link))
    # As in the per-user map folder: the artwork linked in.
    for name in ("font", "terrain", "PColors.txt", "intro.png"):
        os.symlink(os.path.join(ASSETS, name), path(name))
    # Other ways to name the artwork: a folder to step out of, a link to a
    # piece not there yet, and an artwork folder of the user's own.
    os.mkdir(path("sub"))
    os.symlink("posrect.png", path("posrect-link.png"))
    other = path("other art")
    shutil.copytree(ASSETS, other)
    kept = [path(n) for n in ("small.map", "sketch.png", "heightmap", "small.tmx", "other art/intro.png")] + \
        [os.path.join(ASSETS, n) for n in ("font/font.ini", "font/font.dat", "terrain/3.png", "PColors.txt",
                                           "intro.png", "GUI.png", "posrect.png")]
    contents = [read_bytes(name) for name in kept]
    before = listing()
    own = "the editor's own artwork has that name: "
    size = ["--size", "8x8", "--players", "2"]
    cases = [
        (["heights", "import", "sketch.png", "out.map"], "the map would replace the picture: out.map"),
        (["heights", "import", "heightmap", "heightmap"], "the map would replace the picture: heightmap"),
        (["heights", "import", "sketch.png", "-"], "heights import writes a file, not standard output"),
        (["render", "small.map", "pic.png"], "the picture would replace the map: pic.png"),
        (["heights", "export", "small.map", "pic.png"], "the picture would replace the map: pic.png"),
        (["balance", "small.map", "--picture", "pic.png"], "the picture would replace the map: pic.png"),
        (["diff", "small.map", "small.map", "--picture", "pic.png"], "the picture would replace the map: pic.png"),
        (["tiled", "export", "small.map", "out.tmx"], "the Tiled map would replace the map: out.tmx"),
        (["tiled", "export", "small.map", "t.tmx"], "the tileset picture would replace the map: t-terrain.png"),
        (["tiled", "import", "small.tmx", "tmx.map"], "the map would replace the Tiled map: tmx.map"),
        (["generate", "x.png", *size], "the map's name must not end in .png: x.png"),
        (["generate", "", *size], "the map's name is empty"),
        (["tiled", "import", "small.tmx", "x.json"], "the map's name must not end in .json: x.json"),
        (["render", "small.map", "small.out"], "the picture's name must end in .png: small.out"),
        (["generate", "font/font.ini", *size], own + "font/font.ini"),
        (["render", "small.map", "terrain/3.png"], own + "terrain/3.png"),
        (["heights", "import", "sketch.png", "PColors.txt"], own + "PColors.txt"),
        (["balance", "small.map", "--picture", "intro.png"], own + "intro.png"),
        (["render", "small.map", os.path.join(ASSETS, "GUI.png"), "--assets", ASSETS],
         own + os.path.join(ASSETS, "GUI.png")),
        (["generate", os.path.join(ASSETS, "font/font.dat"), *size], own + os.path.join(ASSETS, "font/font.dat")),
        # The same files under other names, whether they are there yet or
        # not, and the artwork mapeditor-tool draws with whatever --assets says.
        *[(["render", "small.map", name], own + name) for name in (
            "./intro.png", path("intro.png"), "sub/../intro.png", ".//intro.png", "./GUI.png", path("GUI.png"),
            "sub/../posrect.png", ".//posrect.png", "./terrain/3.png", "terrain//3.png", "posrect-link.png")],
        (["generate", "./PColors.txt", *size], own + "./PColors.txt"),
        (["generate", "./font/font.ini", *size], own + "./font/font.ini"),
        (["render", "small.map", os.path.join(ASSETS, "intro.png"), "--assets", other],
         own + os.path.join(ASSETS, "intro.png")),
        (["balance", "small.map", "--picture", os.path.join(ASSETS, "GUI.png"), "--assets", other],
         own + os.path.join(ASSETS, "GUI.png")),
        (["render", "small.map", os.path.join(ASSETS, "terrain/../posrect.png"), "--assets", other],
         own + os.path.join(ASSETS, "terrain/../posrect.png")),
        (["render", "small.map", os.path.join(other, "./terrain//13.png"), "--assets", other],
         own + os.path.join(other, "./terrain//13.png")),
    ]
    for args, why in cases:
        result = run(*args)
        check(result.code == 2 and result.out == "" and result.err == f"mapeditor-tool: {why}\nTry 'mapeditor-tool --help'.\n",
              f"mapeditor-tool {' '.join(args)}: {result}")
    check(listing() == before, f"refused commands changed the files: {listing()}")
    check([read_bytes(name) for name in kept] == contents, "a refused command changed an input or the artwork")

    # Laying painted heights back onto the map they came from is what
    # --onto is for: its map may be the output.
    flat = write_map("flat.map", 4, 4, 2, [(1, 0, 0)] * 8)
    check(run("heights", "export", flat, "flat.png").code == 0, "heights export of flat.map failed")
    onto = run("heights", "import", "flat.png", "flat.map", "--onto", "flat.map")
    check(onto.code == 0 and read_bytes(flat).startswith(b"4 4 2\n"), f"heights import --onto its own map: {onto}")


def test_full_disk():
    # A picture or a map that does not fit on its disk says why, and the disk
    # keeps what it had: a 64 KB file system of its own, mounted in a private
    # namespace for the one run.
    noisy = write_map("noisy.map", 64, 64, 8, random_cells(64 * 32, 2))
    os.mkdir(path("disk"))
    script = ('disk=$1; shift; mount -t tmpfs -o size=64k tmpfs "$disk" || exit 99; '
              'printf "the old file" > "$disk/old.png"; cp "$disk/old.png" "$disk/old.map"; '
              '"$@"; echo "status $?"; ls -A "$disk"; cat "$disk/old.png" "$disk/old.map"')
    for args in (["render", noisy, path("disk/old.png"), "--assets", ASSETS],
                 ["generate", path("disk/old.map"), "--size", "256x510", "--players", "2", "--seed", "1"]):
        child = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                                path("disk"), TOOL, *args], capture_output=True, text=True, cwd=WORK)
        check(child.returncode != 99 and child.stdout.startswith("status "),
              f"no file system of 64 KB could be made: {child.stderr}")
        check(child.stdout == "status 3\nold.map\nold.png\nthe old filethe old file" and
              child.stderr == f"mapeditor-tool: {args[2] if args[0] == 'render' else args[1]}: Cannot write the file: "
                              "No space left on device\n", f"mapeditor-tool {args[0]} onto a full disk: {child}")


def test_sdl_only_where_drawn():
    # Only render loads the drawing library, and SDL with it: the libraries
    # the dynamic loader reports for each command.
    small = write_map("small.map", 4, 4, 2, SMALL_CELLS)
    loaded = {}
    for name, args in [("info", ["info", small]), ("--help", ["--help"]),
                       ("balance", ["balance", small, "--picture", "b.png", "--assets", ASSETS]),
                       ("render", ["render", small, "r.png", "--assets", ASSETS])]:
        child = subprocess.run([TOOL, *args], cwd=WORK, capture_output=True, text=True,
                               env=dict(os.environ, LD_DEBUG="files"))
        check(child.returncode == 0, f"{name}: {child.returncode} {child.stderr[-300:]}")
        loaded[name] = "libSDL-1.2" in child.stderr, "mapeditor-tool-drawing.so" in child.stderr
    check(loaded == {"info": (False, False), "--help": (False, False), "balance": (False, False),
                     "render": (True, True)}, f"SDL and the drawing library loaded: {loaded}")

    # A mapeditor-tool without its drawing library still does everything but draw.
    os.mkdir(path("bin"))
    alone = shutil.copy(TOOL, path("bin/mapeditor-tool"))
    result = subprocess.run([alone, "render", small, "r2.png", "--assets", ASSETS], cwd=WORK, capture_output=True,
                            text=True)
    check(result.returncode == 3 and result.stderr.startswith("mapeditor-tool: Cannot load the drawing library: ") and
          result.stderr.count("\n") == 1 and not os.path.exists(path("r2.png")),
          f"render without the drawing library: {result}")
    result = subprocess.run([alone, "info", small], cwd=WORK, capture_output=True, text=True)
    check(result.returncode == 0 and result.stdout.startswith("File: "), f"info without the drawing library: {result}")

    # The library comes from beside the program as it is found when it runs,
    # here a copy laid out as installed; a library whose table has another
    # layout is refused before anything of it is used.
    library = os.path.join(os.path.dirname(TOOL), "mapeditor-tool-drawing.so")
    for tree, drawing in (("copy", library), ("other", OTHER_DRAWING_TABLE)):
        os.makedirs(path(f"{tree}/bin"))
        os.makedirs(path(f"{tree}/libexec/mapeditor"))
        shutil.copy(TOOL, path(f"{tree}/bin/mapeditor-tool"))
        shutil.copy(drawing, path(f"{tree}/libexec/mapeditor/mapeditor-tool-drawing.so"))
    result = subprocess.run([path("copy/bin/mapeditor-tool"), "render", small, "copy.png", "--assets", ASSETS],
                            cwd=WORK, capture_output=True, text=True)
    check(result.returncode == 0 and os.path.exists(path("copy.png")), f"render by a copy of the installed tree: {result}")
    result = subprocess.run([path("other/bin/mapeditor-tool"), "render", small, "other.png", "--assets", ASSETS],
                            cwd=WORK, capture_output=True, text=True)
    check(result.returncode == 3 and not os.path.exists(path("other.png")) and
          result.stderr == "mapeditor-tool: Cannot use the drawing library: its table is of another version than "
                           "mapeditor-tool's\n", f"render with a library of another layout: {result}")

    # Where the program itself is cannot be known when its file is gone (it
    # runs from a file deleted since): render says so in one line and loads
    # no library at all, not even the build's.
    gone = path("copy/bin/mapeditor-tool")
    opened = os.open(gone, os.O_RDONLY)
    try:
        os.unlink(gone)
        result = subprocess.run([f"/proc/self/fd/{opened}", "render", small, "gone.png", "--assets", ASSETS],
                                cwd=WORK, capture_output=True, text=True, pass_fds=(opened,))
    finally:
        os.close(opened)
    check(result.returncode == 3 and not os.path.exists(path("gone.png")) and
          result.stderr.startswith("mapeditor-tool: Cannot find the drawing library: ") and
          result.stderr.count("\n") == 1, f"render by a program whose file is gone: {result}")


def test_compression():
    # Every command that writes pictures takes --compression: fast (the
    # default) and small decode to the same pixels, and pngcheck finds both
    # sound; small makes the smaller map view.
    varied = write_map("varied.map", 32, 16, 3, random_cells(256, 3))
    other = write_map("other.map", 32, 16, 3, random_cells(256, 4))
    cases = [
        # (arguments with {} for the output's stem, pictures written, status)
        (["render", varied, "{}.png", "--assets", ASSETS], ["{}.png"], 0),
        (["render", varied, "{}.png", "--minimap"], ["{}.png"], 0),
        (["balance", varied, "--picture", "{}.png", "--assets", ASSETS], ["{}.png"], 0),
        (["diff", varied, other, "--picture", "{}.png"], ["{}.png"], 1),
        (["heights", "export", varied, "{}.png"], ["{}.png"], 0),
        (["tiled", "export", varied, "{}.tmx", "--assets", ASSETS],
         ["{}-terrain.png", "{}-owners.png", "{}-sites.png"], 0),
    ]
    for args, pictures, code in cases:
        files = {}
        for mode in ("default", "fast", "small"):
            option = [] if mode == "default" else ["--compression", mode]
            result = run(*[a.format(mode) for a in args], *option)
            check(result.code == code and result.err == "", f"{args[:3]} {option}: {result}")
            files[mode] = [path(p.format(mode)) for p in pictures]
        for fast, small, default in zip(files["fast"], files["small"], files["default"]):
            check(read_bytes(fast) == read_bytes(default), f"{fast}: not the default's bytes")
            check(png_rows(fast) == png_rows(small), f"{fast} and {small} differ in their pixels")
            checked = subprocess.run(["pngcheck", fast, small], capture_output=True, text=True)
            check(checked.returncode == 0, f"pngcheck: {checked.stdout}")
        if "--assets" in args and args[0] == "render":
            check(os.path.getsize(files["small"][0]) < os.path.getsize(files["fast"][0]), "small is no smaller")



def test_largest_maps():
    # The most cells the format allows, in its widest, squarest and tallest shapes.
    shapes = [(256, 510, False), (256, 510, True), (65534, 2, False), (2, 65534, False)]
    made = {}
    for width, height, grid in shapes:
        name = f"big{width}x{height}.map"
        if name not in made:
            made[name] = write_map(name, width, height, 32, random_cells(width * height // 2, width))
        args = ["render", made[name], "big.png", "--assets", ASSETS] + (["--grid"] if grid else [])
        # The peak as time(1) sees it: a child started from here would count
        # the pages of this script too.
        start = time.monotonic()
        result = subprocess.run(["/usr/bin/time", "-f", "peak %M", TOOL, *args], cwd=WORK, capture_output=True,
                                text=True)
        seconds = time.monotonic() - start
        check(result.returncode == 0, f"render {width} x {height}: {result}")
        peak_kb = int(result.stderr.split()[-1])
        check_picture(path("big.png"), width * 32, height * 16 + 16)
        print(f"  {width} x {height}{' --grid' if grid else ''}: {seconds:.1f} s, peak {peak_kb // 1024} MB")
        check(SANITIZED or peak_kb < PEAK_LIMIT_KB,
              f"render {width} x {height} peaked at {peak_kb} KB, over {PEAK_LIMIT_KB} KB")
        os.remove(path("big.png"))


def test_interrupts_and_lost_output():
    # A render stopped by any signal that ends a process (SIGINT from Ctrl-C,
    # SIGQUIT from Ctrl-\, SIGTERM, SIGHUP, SIGALRM, whose handling SDL's
    # start-up must leave alone, ...) ends at once with 128 + the signal,
    # keeps the old picture and leaves no temporary file.
    big = write_map("big.map", 256, 510, 32, random_cells(256 * 255, 7))
    old = b"the old picture"
    for signal_number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE,
                          signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ,
                          signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSYS,
                          signal.SIGRTMIN, signal.SIGRTMAX):
        with open(path("old.png"), "wb") as f:
            f.write(old)
        before = listing()
        child = subprocess.Popen([TOOL, "render", big, "old.png", "--assets", ASSETS], cwd=WORK,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Send the signal once the picture is being written: its temporary file is there.
        deadline = time.monotonic() + 30
        while not any(n.startswith(".mapeditor-") for n in os.listdir(WORK)):
            check(child.poll() is None, f"render ended before it was interrupted: {child.returncode}")
            check(time.monotonic() < deadline, "the render never started writing")
            time.sleep(0.01)
        child.send_signal(signal_number)
        try:
            code = child.wait(timeout=1)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            raise Failure(f"render went on for more than a second after {signal_number.name}")
        check(code == 128 + signal_number, f"{signal_number.name}: exit {code}, expected {128 + signal_number}")
        check(read_bytes(path("old.png")) == old, f"{signal_number.name}: the old picture changed")
        check(listing() == before, f"{signal_number.name}: the files became {listing()}, not {before}")

    # Output that cannot be written is a failure with one line on stderr
    # that says why.
    steep = write_map("steep.map", 4, 4, 2, SMALL_CELLS)
    for args in (["info", steep], ["check", steep], ["--help"]):
        with open("/dev/full", "w") as full:
            child = subprocess.run([TOOL, *args], stdout=full, stderr=subprocess.PIPE, cwd=WORK)
        err = child.stderr.decode()
        check(child.returncode != 0 and err == "mapeditor-tool: cannot write the output: No space left on device\n",
              f"mapeditor-tool {' '.join(args)} > /dev/full: exit {child.returncode}, stderr {err!r}")

    # A reader that goes away (`| head -c1`) ends it quietly, whether
    # SIGPIPE ends it or, ignored, the write fails.
    for ignored in (False, True):
        reader, writer = os.pipe()
        os.close(reader)
        child = subprocess.run([TOOL, "info", big], stdout=writer, stderr=subprocess.PIPE, cwd=WORK,
                               preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None)
        os.close(writer)
        check(child.returncode == 128 + signal.SIGPIPE and child.stderr == b"",
              f"info into a closed pipe (SIGPIPE {'ignored' if ignored else 'default'}): exit {child.returncode}, "
              f"stderr {child.stderr!r}")

    # Maps come from standard input ("-") and from pipes as well.
    text = read_bytes(steep)
    piped = subprocess.run([TOOL, "info", "-"], input=text, capture_output=True, cwd=WORK)
    check(piped.returncode == 0 and piped.stdout.decode().startswith("File: standard input\n"),
          f"info - : {piped.returncode} {piped.stdout!r} {piped.stderr!r}")
    from_file = run("check", "steep.map")
    os.mkfifo(path("pipe.map"))
    reader = subprocess.Popen([TOOL, "check", "pipe.map"], cwd=WORK, stdout=subprocess.PIPE)
    with open(path("pipe.map"), "wb") as pipe:
        pipe.write(text)
    out, _ = reader.communicate(timeout=30)
    check(reader.returncode == 1 and out.decode() == from_file.out.replace("steep.map", "pipe.map"),
          f"check of a pipe: exit {reader.returncode}, {out!r}, from the file {from_file}")


def run_as(user, args, **options):
    """Starts mapeditor-tool in the work folder as another user, its output discarded."""
    return subprocess.Popen([TOOL, *args], cwd=WORK, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            user=user, group=user, extra_groups=[], **options)


def test_in_place_outputs():
    # A user's picture or map in a folder where they may not make files is
    # written over in place. A Ctrl-C or a kill once that has begun waits
    # till the file is whole; two such writers of one file take turns.
    if os.geteuid() != 0:
        print("  skipped: needs root, to run mapeditor-tool as users who may not make files in the folder")
        return
    os.chmod(WORK, 0o755)
    os.mkdir(path("shared"))
    maps = [write_map(f"big{seed}.map", 256, 256, 32, random_cells(256 * 128, seed)) for seed in (7, 8)]
    check(run("heights", "export", maps[0], "heights.png").code == 0, "heights export failed")
    whole = {}
    for name, args, out in (("picture", ["render", maps[0], "whole.png", "--assets", ASSETS], "whole.png"),
                            ("other picture", ["render", maps[1], "whole.png", "--assets", ASSETS], "whole.png"),
                            ("map", ["heights", "import", "heights.png", "whole.map", "--onto", maps[0]], "whole.map")):
        check(run(*args).code == 0, f"{args[:2]} failed")
        whole[name] = read_bytes(path(out))
    old = b"the user's own file, old"

    def fresh_target(name):
        """The user's file to write, in the folder "shared" that only root may add to."""
        target = path(name)
        with open(target, "wb") as f:
            f.write(old)
        os.chmod(target, 0o666)
        os.utime(target, ns=(10**18, 10**18))  # a time long past: any write shows
        return target

    # The signal comes as soon as the file begins to change, or a little later.
    runs = []
    for run_number in range(12):
        signal_number = (signal.SIGINT, signal.SIGTERM)[run_number % 2]
        kind, args = (("picture", ["render", maps[0], "shared/out.png", "--assets", ASSETS]),
                      ("map", ["heights", "import", "heights.png", "shared/out.map", "--onto", maps[0]]))[
            run_number // 2 % 2]
        target = fresh_target(args[3] if kind == "map" else args[2])
        child = run_as(65534, args)
        deadline = time.monotonic() + 60
        while child.poll() is None and os.stat(target).st_mtime_ns == 10**18 and time.monotonic() < deadline:
            pass
        time.sleep(run_number % 3 / 1000)
        child.send_signal(signal_number)
        code = child.wait(timeout=60)
        content = read_bytes(target)
        runs.append((kind, signal_number.name, code, "whole" if content == whole[kind] else
                     "old" if content == old else f"{len(content)} of {len(whole[kind])} bytes"))
    check(all(state == "whole" and code in (0, 128 + signal.Signals[name]) for _, name, code, state in runs),
          f"in-place writes signalled once begun (kind, signal, exit, file): {runs}")

    # Two users render into one picture at once: it is one of theirs, whole.
    for run_number in range(6):
        target = fresh_target("shared/both.png")
        children = [run_as(user, ["render", m, target, "--assets", ASSETS]) for user, m in ((65534, maps[0]),
                                                                                        (65533, maps[1]))]
        codes = [child.wait(timeout=120) for child in children]
        check(codes == [0, 0], f"run {run_number}: exits {codes}, {[c.stderr.read() for c in children]}")
        content = read_bytes(target)
        check(content in (whole["picture"], whole["other picture"]),
              f"run {run_number}: the picture two wrote at once is {len(content)} bytes of neither")
    check(sorted(os.listdir(path("shared"))) == ["both.png", "out.map", "out.png"],
          f"left in the folder: {sorted(os.listdir(path('shared')))}")


@contextlib.contextmanager
def work_folder():
    """A fresh folder for one test's files, which run() starts mapeditor-tool in."""
    global WORK
    WORK = tempfile.mkdtemp(prefix="mapeditor-tool-cli-")
    try:
        yield
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


# The two longest, registered apart so that ctest runs them beside the rest.
HEAVY = [test_largest_maps, test_in_place_outputs]


def main():
    global TOOL, ASSETS, OTHER_DRAWING_TABLE
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ["light"], ["heavy"]):
        sys.exit("usage: tool_cli.py MAPEDITOR_TOOL ASSETS OTHER_DRAWING_TABLE [light|heavy]")
    TOOL, ASSETS, OTHER_DRAWING_TABLE = (os.path.abspath(a) for a in sys.argv[1:4])
    tests = [test_command_line, test_info, test_check, test_balance, test_generate, test_untypeable_names,
             test_render, test_outputs, test_full_disk, test_sdl_only_where_drawn, test_compression,
             test_interrupts_and_lost_output, *HEAVY]
    part = sys.argv[4] if len(sys.argv) == 5 else None
    if part:
        tests = [t for t in tests if (t in HEAVY) == (part == "heavy")]
    run_tests(tests, work_folder)


if __name__ == "__main__":
    main()
