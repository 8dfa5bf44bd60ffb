# SPDX-License-Identifier: MIT
"""Runs `mapeditor-tool heights` and `mapeditor-tool diff` as a user does: their output,
their exit statuses, and the files they write or leave alone.

Usage: heights_diff_cli.py MAPEDITOR_TOOL ASSETS
"""
import os
import struct
import subprocess
import sys
import zlib

import tool_cli as cli
from png_rows import png_rows
from steps import run_tests
from tool_cli import check, listing, path, position, read_bytes, run, write_map, write_text

LEVEL_GREYS = [0, 32, 64, 96, 128, 159, 191, 223, 255]
ASSETS = ""


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(name, width, height, colour, depth, samples, extra=b""):
    """samples: every channel of every pixel in order, at 8 or 16 bits."""
    pack = "B" if depth == 8 else ">H"
    per_row = len(samples) // height
    raw = b""
    for y in range(height):
        raw += b"\x00" + b"".join(struct.pack(pack, s) for s in samples[y * per_row:(y + 1) * per_row])
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)) +
            extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def grey_pixels(file_name):
    width, height, colour, rows = png_rows(file_name)
    check(colour == 0, f"{file_name}: colour type {colour}, not grey")
    return width, height, [p for row in rows for p in row]


def expect_usage_errors(cases):
    for args in cases:
        result = run(*args)
        check(result.code == 2 and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              result.err.endswith("Try 'mapeditor-tool --help'.\n"), f"mapeditor-tool {' '.join(args)}: {result}")


def test_heights_export():
    # 4 x 4: cells 0..3 in the first row pair, 4..7 in the second; 7 and -5 lie outside the levels.
    heights = [-3, -2, -1, 0, 1, 7, -5, 5]
    small = write_map("small.map", 4, 4, 2, [(h, i % 3, i % 2) for i, h in enumerate(heights)])
    result = run("heights", "export", small, "small.png")
    check(result.code == 0 and result.out == "" and
          result.err == f"mapeditor-tool: warning: {small}: heights outside -3..5 clamped in 2 cells\n",
          f"heights export: {result}")
    width, height, pixels = grey_pixels(path("small.png"))
    check((width, height) == (4, 2), f"exported picture is {width} x {height}")
    expected = [LEVEL_GREYS[min(max(h, -3), 5) + 3] for h in heights]
    check(pixels == expected, f"exported greys {pixels}, expected {expected}")

    flat = write_map("flat.map", 2, 2, 0, [(0, 0, 0), (1, 0, 0)])
    result = run("heights", "export", flat, "flat.png")
    check(result.code == 0 and result.err == "", f"heights export with no clamping: {result}")

    expect_usage_errors([
        ["heights"],
        ["heights", "draw", small, "x.png"],
        ["heights", "export", small],
        ["heights", "export", small, "x.png", "y.png"],
        ["heights", "export", small, "x.map"],
        ["heights", "export", small, "x.png", "--players", "2"],
    ])
    # A map that happens to be named like a picture is never exported over itself.
    same = write_map("same.png", 2, 2, 1, [(0, 0, 0), (0, 0, 0)])
    kept = read_bytes(same)
    result = run("heights", "export", same, os.path.join(cli.WORK, ".", "same.png"))
    check(result.code == 2 and "would replace the map" in result.err, f"export onto its own map: {result}")
    check(read_bytes(same) == kept, "exporting onto the map file changed it")

    with open(path("old.png"), "wb") as f:
        f.write(b"the old picture")
    os.mkdir(path("dir.png"))
    cut = write_text("cut.map", "4 2 1\n0 0 0\n0 0")
    before = listing()
    for what, args, code in [
        ("a map that cannot be loaded", [cut, "old.png"], 1),
        ("a missing map", [path("missing.map"), "old.png"], 1),
        ("an output folder that does not exist", [small, "nowhere/out.png"], 3),
        ("an output that is a folder", [small, "dir.png"], 3),
    ]:
        result = run("heights", "export", *args)
        check(result.code == code and result.out == "" and result.err.startswith("mapeditor-tool: ") and
              result.err.count("\n") == 1, f"heights export, {what}: expected exit {code}, got {result}")
        check(read_bytes(path("old.png")) == b"the old picture", f"heights export, {what}: the old picture changed")
        check(listing() == before, f"heights export, {what}: the files became {listing()}, not {before}")


def test_heights_import():
    red, blue = (255, 0, 0), (0, 0, 255)
    # Luminance makes red level -1 and blue level -2; an average of the channels would make both 0.
    palette = chunk(b"PLTE", bytes(blue + red))
    pictures = [
        ("grey 8 bits", 0, 8, [0, 255], b"", [4, 5], 1),
        ("RGB 8 bits", 2, 8, [*red, *blue], b"", [-1, -2], 0),
        ("palette 8 bits", 3, 8, [1, 0], palette, [-1, -2], 0),
        ("grey 16 bits", 0, 16, [57000, 65535], b"", [4, 5], 0),
        ("grey and alpha, alpha ignored", 4, 8, [128, 0, 159, 255], b"", [1, 2], 0),
        ("RGBA 16 bits, alpha ignored", 6, 16, [*(v * 257 for v in red), 0, *(v * 257 for v in blue), 65535],
         b"", [-1, -2], 0),
    ]
    for what, colour, depth, samples, extra, heights, changed in pictures:
        picture = write_png("in.png", 2, 1, colour, depth, samples, extra)
        result = run("heights", "import", picture, "out.map", "--players", "3")
        noun = "cell" if changed == 1 else "cells"
        check(result.code == 0 and result.err == "" and
              result.out == f"out.map: 2 x 2, 2 cells; the re-levelling changed {changed} {noun}\n",
              f"heights import, {what}: {result}")
        text = "2 2 3\n" + "".join(f"{h} 0 0\n" for h in heights)
        check(read_bytes(path("out.map")).decode() == text,
              f"heights import, {what}: wrote {read_bytes(path('out.map'))!r}, expected {text!r}")

    # A picture from standard input, and no --players: none.
    grey = write_png("grey.png", 4, 2, 0, 8, [96, 128, 128, 96, 128, 128, 96, 96])
    result = run("heights", "import", "-", "piped.map", piped=read_bytes(grey))
    check(result.code == 0 and result.out == "piped.map: 4 x 4, 8 cells; the re-levelling changed 0 cells\n",
          f"heights import from standard input: {result}")
    check(read_bytes(path("piped.map")).startswith(b"4 4 0\n"), "import without --players made players")

    expect_usage_errors([
        ["heights", "import", grey],
        ["heights", "import", grey, "a.map", "b.map"],
        ["heights", "import", grey, "a.map", "--players"],
        ["heights", "import", grey, "a.map", "--players", "33"],
        ["heights", "import", grey, "a.map", "--players", "-1"],
        ["heights", "import", grey, "a.map", "--players", "two"],
        ["heights", "import", grey, "a.map", "--grid"],
        ["heights", "import", grey, "other.PNG"],
    ])

    # Refusals: one line why, status 1 (3 for the output), no file made or changed.
    write_text("keep.map", "2 2 1\n0 0 0\n0 0 0\n")
    os.mkdir(path("dir.map"))
    good = read_bytes(write_png("good.png", 2, 1, 0, 8, [0, 0]))
    with open(path("cut.png"), "wb") as f:
        f.write(good[:-5])
    write_png("odd.png", 3, 2, 0, 8, [0] * 6)
    write_png("big.png", 256, 256, 0, 8, [0] * 65536)
    write_text("text.png", "2 2 1\n0 0 0\n0 0 0\n")
    refusals = [
        ("odd width", "odd.png", "keep.map", 1, "the picture is 3 pixels wide: a map needs an even width"),
        ("too many pixels", "big.png", "keep.map", 1, "the picture has 65536 pixels: a map holds at most 65535 cells"),
        ("a map, not a picture", "text.png", "keep.map", 1, "not a PNG picture"),
        ("a picture cut short", "cut.png", "keep.map", 1, "the picture is cut short"),
        ("a missing picture", "missing.png", "keep.map", 1, "Cannot open the file: No such file or directory"),
        ("a map name that is a folder", "good.png", "dir.map", 3, "Cannot replace the file: Is a directory"),
        ("a map in a missing folder", "good.png", "nowhere/new.map", 3,
         "Cannot create the file: No such file or directory"),
    ]
    before = listing()
    for what, picture, target, code, why in refusals:
        result = run("heights", "import", picture, target)
        culprit = picture if code == 1 else target
        check(result.code == code and result.out == "" and result.err == f"mapeditor-tool: {culprit}: {why}\n",
              f"heights import, {what}: expected exit {code} and {why!r}, got {result}")
        check(read_bytes(path("keep.map")) == b"2 2 1\n0 0 0\n0 0 0\n", f"heights import, {what}: keep.map changed")
        check(listing() == before, f"heights import, {what}: the files became {listing()}, not {before}")


def test_hostile_pictures():
    # Pictures that claim more than they hold are refused at once and in
    # little memory, from a file or through a pipe: a text chunk or a
    # suggested palette of 2 GB in a 44-byte file, image data that unpacks
    # to 100 MB for a picture of two pixels.
    write_text("keep.map", "2 2 1\n0 0 0\n0 0 0\n")
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 0, 0, 0, 0))
    pictures = [(kind.decode(), head + struct.pack(">I", 2 ** 31 - 1) + kind + b"a\0b", "the picture is cut short")
                for kind in (b"tEXt", b"zTXt", b"iTXt", b"sPLT", b"iCCP")]
    # Packed a megabyte at a time: the peak measured includes this script's
    # own before the tool starts.
    packer = zlib.compressobj(9)
    packed = packer.compress(bytes(3)) + b"".join(packer.compress(bytes(1 << 20)) for _ in range(100)) + packer.flush()
    pictures.append(("unpacking", head + chunk(b"IDAT", packed) + chunk(b"IEND", b""),
                     "broken PNG picture: its image data unpacks to more than the 3 bytes of its rows"))
    before = None
    for what, data, why in pictures:
        name = f"{what}.png"
        with open(path(name), "wb") as f:
            f.write(data)
        before = before or listing()
        for shown, args, piped in ((name, [name], None), ("standard input", ["-"], data)):
            result = run("heights", "import", *args, "keep.map", piped=piped)
            check(result.code == 1 and result.out == "" and result.err == f"mapeditor-tool: {shown}: {why}\n",
                  f"heights import of {what} from {shown}: {result}")
            check(result.peak_kb < 32 * 1024, f"heights import of {what} from {shown} peaked at {result.peak_kb} KB")
        check(read_bytes(path("keep.map")) == b"2 2 1\n0 0 0\n0 0 0\n", f"heights import of {what} changed keep.map")


def test_round_trip():
    # A map check passes, across the seam too, with every level: out and in
    # again, the heights are the same, so diff finds nothing.
    # Up one level every two columns and down again to the seam.
    up = [-3] + [h for h in range(-2, 5) for _ in (0, 1)] + [5]
    columns = up + up[::-1]
    cells = [(h, 0, 0) for h in columns] * 2
    source = write_map("source.map", 32, 4, 5, cells)
    check(run("check", source).code == 0, "the round-trip map has steep slopes")
    exported = run("heights", "export", source, "source.png")
    imported = run("heights", "import", "source.png", "back.map", "--players", "5")
    check(exported.code == 0 and imported.code == 0, f"round trip: {exported}; {imported}")
    check(imported.out.endswith("changed 0 cells\n"), f"round trip re-levelled: {imported}")
    same = run("diff", source, path("back.map"))
    check(same.code == 0 and same.out == "" and same.err == "", f"diff after the round trip: {same}")


def test_diff():
    # 8 x 4: cells 0..7 in the first row pair (x, x mod 2), 8..15 in the second.
    base = [(0, 0, 0)] * 16
    a = write_map("a.map", 8, 4, 2, base)
    changed = list(base)
    changed[0] = (1, 0, 0)     # 0,0: height
    changed[7] = (0, 2, 0)     # 7,1: owner, across the seam from 0,0
    changed[9] = (-1, 1, 1)    # 1,3: all three
    changed[14] = (0, 0, 1)    # 6,2: landing
    b = write_map("b.map", 8, 4, 2, changed)
    result = run("diff", a, b)
    expected = (
        "0,0 (cell 0): height 0 -> 1\n"
        "7,1 (cell 7): owner 0 -> 2\n"
        "1,3 (cell 9): height 0 -> -1, owner 0 -> 1, landing 0 -> 1\n"
        "6,2 (cell 14): landing 0 -> 1\n"
        "Changed: 4 of 16 cells (height 2, owner 2, landing 2)\n"
        "Box: x 6..1 across the seam, y 0..3 (4 columns, 4 rows)\n")
    check(result.code == 1 and result.err == "" and result.out == expected,
          f"diff: expected exit 1 and\n{expected}got {result}")

    same = run("diff", a, write_map("copy.map", 8, 4, 2, base))
    check(same.code == 0 and same.out == "" and same.err == "", f"diff of equal maps: {same}")
    players = run("diff", a, write_map("players.map", 8, 4, 3, changed[:1] + base[1:]))
    check(players.code == 1 and players.out == "Header: players 2 -> 3\n0,0 (cell 0): height 0 -> 1\n"
          "Changed: 1 of 16 cells (height 1, owner 0, landing 0)\nBox: x 0..0, y 0..0 (1 column, 1 row)\n",
          f"diff with other players: {players}")
    resized = run("diff", a, write_map("wide.map", 16, 2, 2, base))
    check(resized.code == 1 and resized.out == "Header: size 8 x 4 -> 16 x 2\n" and resized.err == "",
          f"diff of maps of other sizes: {resized}")

    # Everything changed on a 64 x 64 map: 2048 cells, more than the list holds by default.
    everything = write_map("everything.map", 64, 64, 2, [(1, 0, 0)] * 2048)
    flat = write_map("flat.map", 64, 64, 2, [(0, 0, 0)] * 2048)
    for limit, listed in [(None, 1000), ("5", 5), ("0", 0), ("2048", 2048), ("65535", 2048)]:
        result = run("diff", flat, everything, *([] if limit is None else ["--limit", limit]))
        lines = result.out.splitlines()
        cells = [line for line in lines if "(cell " in line]
        check(result.code == 1 and len(cells) == listed and len(lines) == listed + 2 + (listed < 2048),
              f"diff --limit {limit}: exit {result.code}, {len(cells)} cell lines, {len(lines)} lines")
        check(cells == [f"{i % 64},{2 * (i // 64) + i % 2} (cell {i}): height 0 -> 1" for i in range(listed)],
              f"diff --limit {limit}: the cells listed are not the first {listed} in order")
        note = f"Not listed: {2048 - listed} more changed cells (--limit {limit or 1000}; --limit 2048 lists them all)"
        check((note in lines) == (listed < 2048), f"diff --limit {limit}: {lines[-3:]}")
        check(lines[-2:] == ["Changed: 2048 of 2048 cells (height 2048, owner 0, landing 0)",
                             "Box: x 0..63, y 0..63 (64 columns, 64 rows)"], f"diff --limit {limit}: {lines[-2:]}")

    expect_usage_errors([
        ["diff"],
        ["diff", a],
        ["diff", a, b, a],
        ["diff", a, b, "--limit"],
        ["diff", a, b, "--limit", "-1"],
        ["diff", a, b, "--limit", "many"],
        ["diff", a, b, "--limit", "65536"],
        ["diff", a, b, "--grid"],
    ])
    cut = write_text("cut.map", "4 2 1\n0 0 0\n0 0")
    for what, args, why in [
        ("a missing first map", [path("missing.map"), b], "Cannot open the file: No such file or directory"),
        ("a broken second map", [a, cut], "line 3: the file ends before the landing site of cell 1 of 4"),
    ]:
        result = run("diff", *args)
        culprit = args[0] if "first" in what else args[1]
        check(result.code == 3 and result.out == "" and result.err == f"mapeditor-tool: {culprit}: {why}\n",
              f"diff, {what}: {result}")
    with open("/dev/full", "w") as full:
        lost = subprocess.run([cli.TOOL, "diff", a, b], stdout=full, stderr=subprocess.PIPE, cwd=cli.WORK)
    check(lost.returncode == 3 and lost.stderr == b"mapeditor-tool: cannot write the output: No space left on device\n",
          f"diff into a full disk: exit {lost.returncode}, stderr {lost.stderr!r}")


def test_diff_picture():
    width, height = 16, 8
    # Owners in bands of four columns; landing sites at 5,3 and 10,4, away from the changes.
    base = [(0, (i % width) // 4, int(i in (21, 42))) for i in range(width * height // 2)]
    changed = {0, 15, 33, 50}  # 0,0 and 15,1 meet across the seam; 1,5; 2,6
    after = [(h + 1, o, l) if i in changed else (h, o, l) for i, (h, o, l) in enumerate(base)]
    a = write_map("a.map", width, height, 4, base)
    b = write_map("b.map", width, height, 4, after)
    result = run("diff", a, b, "--picture", "changes.png")  # the build's artwork folder
    check(result.code == 1 and result.err == "" and result.out.startswith("0,0 (cell 0): height 0 -> 1\n"),
          f"diff --picture: {result}")
    plain = run("diff", b, b, "--picture", "plain.png", "--assets", ASSETS)
    check(plain.code == 0 and plain.out == "" and plain.err == "", f"diff --picture of a map with itself: {plain}")

    png_width, png_height, _, rows = png_rows(path("changes.png"))
    plain_width, plain_height, _, plain_rows = png_rows(path("plain.png"))
    block = png_width // width
    check((png_width, png_height) == (width * block, height // 2 * block + block // 2) and
          (plain_width, plain_height) == (png_width, png_height),
          f"overview sizes {png_width} x {png_height} and {plain_width} x {plain_height}, block {block}")

    def block_of(cell):
        x, y = position(cell, width)
        return {(px, py) for px in range(x * block, (x + 1) * block) for py in range(y * block // 2, y * block // 2 + block)}

    differing = {(x, y) for y in range(png_height) for x in range(png_width)
                 if rows[y][3 * x:3 * x + 3] != plain_rows[y][3 * x:3 * x + 3]}
    inside = set().union(*(block_of(cell) for cell in changed))
    check(differing and differing <= inside, f"{len(differing - inside)} pixels differ outside the changed cells")
    for cell in changed:
        check(differing & block_of(cell), f"changed cell {cell} is not outlined")

    # Maps of other sizes: B's overview with nothing outlined.
    wide = write_map("wide.map", 32, 4, 4, base)
    resized = run("diff", wide, b, "--picture", "resized.png")
    check(resized.code == 1 and resized.out == "Header: size 32 x 4 -> 16 x 8\n", f"diff --picture, resized: {resized}")
    check(png_rows(path("resized.png"))[3] == plain_rows, "the overview of a resized map has outlines")

    expect_usage_errors([
        ["diff", a, b, "--picture"],
        ["diff", a, b, "--picture", "changes.map"],
        ["diff", a, b, "--assets", ASSETS],
        ["diff", write_map("m.png", width, height, 4, base), b, "--picture", path("m.png")],
    ])
    with open(path("old.png"), "wb") as f:
        f.write(b"the old picture")
    before = listing()
    no_colours = run("diff", a, b, "--picture", "old.png", "--assets", "/nonexistent")
    check(no_colours.code == 3 and no_colours.out == "" and
          no_colours.err == "mapeditor-tool: Cannot read the player colours from /nonexistent/PColors.txt\n",
          f"diff --picture without the colours: {no_colours}")
    nowhere = run("diff", a, b, "--picture", "nowhere/out.png")
    check(nowhere.code == 3 and nowhere.out.startswith("0,0 (cell 0)") and
          nowhere.err == "mapeditor-tool: nowhere/out.png: Cannot create the file: No such file or directory\n",
          f"diff --picture into a missing folder: {nowhere}")
    check(read_bytes(path("old.png")) == b"the old picture" and listing() == before,
          "a failed diff --picture changed the files")


def main():
    global ASSETS
    if len(sys.argv) != 3:
        sys.exit("usage: heights_diff_cli.py MAPEDITOR_TOOL ASSETS")
    cli.TOOL, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_tests([test_heights_export, test_heights_import, test_hostile_pictures, test_round_trip, test_diff,
               test_diff_picture],
              cli.work_folder)


if __name__ == "__main__":
    main()
