# SPDX-License-Identifier: MIT
"""Runs `mapeditor-tool tiled export/import` and `heights import --onto` as a user
does: the files they write, their round trips, the re-levelling of painted
slopes, and what they refuse.

Usage: tiled_cli.py MAPEDITOR_TOOL ASSETS
"""
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
import time

import tool_cli as cli
from heights_diff_cli import LEVEL_GREYS, grey_pixels, write_png
from steps import run_tests
from tool_cli import check, listing, path, position, read_bytes, run, write_map, write_text

ASSETS = ""


def map_cells(file_name):
    with open(file_name) as f:
        numbers = f.read().split()
    width, height, players = map(int, numbers[:3])
    cells = [tuple(map(int, numbers[3 + 3 * i:6 + 3 * i])) for i in range(width * height // 2)]
    return width, height, players, cells


def layer_csv(text, name):
    """The span of a TMX layer's CSV numbers and the numbers themselves."""
    match = re.search(r'<layer [^>]*name="' + re.escape(name) + r'".*?<data encoding="csv">\n(.*?)</data>', text, re.S)
    return match.span(1), [int(n) for n in match.group(1).replace("\n", "").split(",")]


def with_layer(text, name, gids):
    (start, end), old = layer_csv(text, name)
    return text[:start] + ",".join(map(str, gids)) + "\n" + text[end:]


def tile_of(x, y, width):
    """The Tiled tile of cell (x, y): (x div 2, y), row by row."""
    return y * (width // 2) + x // 2


def step_distance(a, b, width):
    across = abs(a[0] - b[0])
    return (min(across, width - across) + abs(a[1] - b[1])) // 2


def test_largest_round_trip():
    # Every owner and a site for each, odd heights and owners, 256 x 510.
    rng = random.Random(24)
    cells = [(rng.randint(-3, 5), rng.randint(0, 32), int(rng.random() < 0.02)) for _ in range(256 * 255)]
    cells[5] = (9, -7, 1)
    cells[77] = (-300, 300, 0)
    original = write_map("big.map", 256, 510, 32, cells)
    for out in ("big.tmx", "big.tmj"):
        exported = run("tiled", "export", original, out, "--assets", ASSETS)
        check(exported.code == 0 and exported.err == "", f"export {out}: {exported}")
        check(exported.out == f"{out}: 256 x 510 cells as 128 x 510 staggered tiles; tilesets big-terrain.png "
                              "big-owners.png big-sites.png big-decoration.png\n", f"export {out}: {exported}")
        back = run("tiled", "import", out, "back.map")
        check(back.code == 0 and back.out == "back.map: 256 x 510, 65280 cells; the re-levelling changed 0 cells\n",
              f"import {out}: {back}")
        check(read_bytes(path("back.map")) == read_bytes(original), f"{out} did not come back byte for byte")
    check(listing() == sorted(["big.map", "big.tmx", "big.tmj", "back.map", "big-terrain.png", "big-owners.png",
                               "big-sites.png", "big-decoration.png"]), f"files left: {listing()}")
    # The terrain tileset: the nine levels and one tile for each odd height.
    cli.check_picture(path("big-terrain.png"), 9 * 64, 2 * 32)


def flat_export(name, width=16, height=12, players=2):
    write_map(name + ".map", width, height, players, [(0, 1, 0)] * (width * height // 2))
    result = run("tiled", "export", path(name + ".map"), name + ".tmx", "--assets", ASSETS)
    check(result.code == 0, f"export: {result}")
    with open(path(name + ".tmx")) as f:
        return f.read()


def test_painted_slopes():
    width, height = 16, 12
    text = flat_export("flat", width, height)
    _, terrain = layer_csv(text, "terrain")
    gid = {h: h + 4 for h in range(-3, 6)}  # the terrain tileset comes first, -3 its tile 0
    check(set(terrain) == {gid[0]}, f"a flat map's terrain layer: {set(terrain)}")

    # One cell at the seam painted five levels up: pinned levels the ground
    # round it as five presses of the raise brush would.
    peak = (15, 3)
    painted = list(terrain)
    painted[tile_of(*peak, width)] = gid[5]
    write_text("peak.tmx", with_layer(text, "terrain", painted))
    result = run("tiled", "import", "peak.tmx", "peak.map")
    expected = []
    for i in range(width * height // 2):
        expected.append(max(0, 5 - step_distance(position(i, width), peak, width)))
    moved = sum(1 for h in expected if h != 0) - 1
    check(result.code == 0 and result.out == f"peak.map: 16 x 12, 96 cells; the re-levelling changed {moved} cells\n",
          f"pinned: {result}")
    check([c[0] for c in map_cells(path("peak.map"))[3]] == expected, "pinned did not level as the brush does")
    raised = run("tiled", "import", "peak.tmx", "raised.map", "--slopes", "raise")
    check(raised.code == 0 and read_bytes(path("raised.map")) == read_bytes(path("peak.map")),
          f"--slopes raise on one raised cell: {raised}")
    lowered = run("tiled", "import", "peak.tmx", "lowered.map", "--slopes", "lower")
    lowered_heights = [c[0] for c in map_cells(path("lowered.map"))[3]]
    check(lowered.code == 0 and lowered.out.endswith("changed 1 cell\n") and max(lowered_heights) == 1,
          f"--slopes lower sinks the peak to one above its flat ground: {lowered}")
    check(lowered.err == "mapeditor-tool: note: peak.tmx: --slopes lower moved 1 of the 1 cell changed in Tiled away "
                         "from their painted height\n", f"--slopes lower says it undid the painting: {lowered}")
    refused = run("tiled", "import", "peak.tmx", "refused.map", "--slopes", "refuse")
    check(refused.code == 1 and refused.err == "mapeditor-tool: peak.tmx: 8 pairs of neighbours more than one level "
                                               "apart, the first 15,1 (cell 15, height 0) and 15,3 (cell 31, "
                                               "height 5) (--slopes refuse)\n", f"--slopes refuse: {refused}")
    check(not os.path.exists(path("refused.map")), "a refused import wrote its map")

    # Two neighbours painted 5 and -3 cannot both stand.
    painted[tile_of(0, 4, width)] = gid[5]
    painted[tile_of(1, 5, width)] = gid[-3]
    write_text("clash.tmx", with_layer(text, "terrain", painted))
    clash = run("tiled", "import", "clash.tmx", "clash.map")
    check(clash.code == 1 and clash.err == "mapeditor-tool: clash.tmx: the changed cells 0,4 (cell 32, height 5) and 1,5 "
                                           "(cell 33, height -3) are 1 step apart, too close for heights 8 levels "
                                           "apart\n", f"pinned clash: {clash}")
    # With --base the changed cells are told from the original map instead of the hidden layer.
    no_layer = re.sub(r' <layer [^>]*name="exported heights".*?</layer>\n', "", with_layer(text, "terrain", terrain), flags=re.S)
    write_text("nolayer.tmx", no_layer)
    missing = run("tiled", "import", "nolayer.tmx", "x.map")
    check(missing.code == 1 and "no exported heights layer" in missing.err, f"pinned without its layer: {missing}")
    based = run("tiled", "import", "nolayer.tmx", "x.map", "--base", "flat.map")
    check(based.code == 0 and read_bytes(path("x.map")) == read_bytes(path("flat.map")), f"--base: {based}")


def test_missing_cells_and_refusals():
    text = flat_export("flat", 8, 4)
    _, terrain = layer_csv(text, "terrain")
    terrain[5] = 0
    write_text("hole.tmx", with_layer(text, "terrain", terrain))
    hole = run("tiled", "import", "hole.tmx", "hole.map")
    check(hole.code == 1 and hole.err == "mapeditor-tool: hole.tmx: 1 cell has no terrain tile, the first 3,1 (cell 3) "
                                         "(Resize Map adds such cells): paint them, or fill them with --missing "
                                         "HEIGHT\n", f"a hole: {hole}")
    filled = run("tiled", "import", "hole.tmx", "hole.map", "--missing", "2")
    check(filled.code == 0 and map_cells(path("hole.map"))[3][3][0] == 2, f"--missing 2: {filled}")
    write_text("even.tmx", text.replace('staggerindex="odd"', 'staggerindex="even"'))
    write_map("wide.map", 16, 4, 2, [(0, 1, 0)] * (16 * 4 // 2))
    write_text("bare.tmx", text.replace('orientation="staggered"', ''))
    write_text("axis.tmx", text.replace('staggeraxis="y"', ''))
    write_text("format.tmx", text.replace('value="mapeditor-map"', 'value=""'))
    check(run("tiled", "export", "flat.map", "grid.tmj", "--assets", ASSETS).code == 0, "export grid.tmj")
    before = listing()
    refusals = [
        (["tiled", "import", "even.tmx", "e.map"], 1, "mapeditor-tool: even.tmx: the map is staggered with stagger axis y "
         "and stagger index even: mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, as it "
         "exports them\n"),
        (["tiled", "import", "flat.map", "e.map"], 1, "mapeditor-tool: flat.map: neither XML (TMX, TSX) nor JSON (TMJ, "
         "TSJ) by its content\n"),
        # What the file does not say is named as missing, never as an empty word.
        (["tiled", "import", "bare.tmx", "e.map"], 1, "mapeditor-tool: bare.tmx: the map has no orientation: "
         "mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, as it exports them\n"),
        (["tiled", "import", "axis.tmx", "e.map"], 1, "mapeditor-tool: axis.tmx: the map is staggered with no stagger "
         "axis and stagger index odd: mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, "
         "as it exports them\n"),
        (["tiled", "import", "format.tmx", "e.map"], 1,
         'mapeditor-tool: format.tmx: its format property says "", not mapeditor-map\n'),
        (["tiled", "import", "none.tmx", "e.map"], 1, "mapeditor-tool: none.tmx: Cannot open the file: No such file or directory\n"),
        (["tiled", "export", "flat.map", "flat.xml"], 2, None),
        (["tiled", "export", "flat.map", "flat.map"], 2, None),
        (["tiled", "import", "flat.tmx", "flat.tmj"], 2, None),
        (["tiled", "import", "flat.tmx", "e.map", "--slopes", "smooth"], 2, None),
        (["tiled", "import", "flat.tmx", "e.map", "--missing", "6"], 2, None),
        (["tiled", "convert"], 2, None),
        # --update refreshes only an export of ours whose grid is the map's.
        (["tiled", "export", "wide.map", "grid.tmj", "--update"], 1, "mapeditor-tool: grid.tmj: its grid is 4 x 4 "
         "tiles, the map needs 8 x 4 (16 x 4 cells): export to a new file, or resize the map to the file's grid\n"),
        (["tiled", "export", "wide.map", "flat.tmx", "--update"], 1, "mapeditor-tool: flat.tmx: its grid is 4 x 4 "
         "tiles, the map needs 8 x 4 (16 x 4 cells): export to a new file, or resize the map to the file's grid\n"),
        (["tiled", "export", "flat.map", "even.tmx", "--update"], 1, "mapeditor-tool: even.tmx: it is a staggered map "
         "staggered on y even, the export's is staggered on y odd: not one of mapeditor-tool's exports (export to a "
         "new file instead)\n"),
        (["tiled", "export", "flat.map", "none.tmx", "--update"], 1, "mapeditor-tool: none.tmx: Cannot open the file: "
         "No such file or directory\n"),
    ]
    for args, code, err in refusals:
        result = run(*args)
        check(result.code == code and result.out == "" and (err is None or result.err == err),
              f"{' '.join(args)}: {result}")
        check(code == 1 or result.err.endswith("Try 'mapeditor-tool --help'.\n"), f"{' '.join(args)}: {result}")
    check(listing() == before, "a refused command wrote a file")

    # A layer of the user's own without a name is passed over, and named so.
    unnamed = text.replace('<layer id="1"', '<layer id="99" name="" width="4" height="4"><data encoding="csv">\n'
                           + ",".join(["0"] * 16) + '\n</data></layer>\n <layer id="1"', 1)
    write_text("unnamed.tmx", unnamed)
    result = run("tiled", "import", "unnamed.tmx", "unnamed.map")
    check(result.code == 0 and result.err == 'mapeditor-tool: note: unnamed.tmx: layer "" is not one of the export\'s; '
                                             'ignored\n', f"a layer without a name: {result}")

    # A picture of someone else's under a tileset picture's name stays.
    write_text("other-owners.png", "my own picture")
    foreign = run("tiled", "export", "flat.map", "other.tmx", "--assets", ASSETS)
    check(foreign.code == 3 and foreign.err == "mapeditor-tool: other-owners.png: the file exists and is no tileset "
                                               "picture of an earlier export to other.tmx: move it away or export "
                                               "under another name\n", f"a foreign picture: {foreign}")
    check(read_bytes(path("other-owners.png")) == b"my own picture" and not os.path.exists(path("other.tmx")),
          "a refused export touched the files")
    # An earlier export's pictures are replaced, whether it was TMX or TMJ.
    again = run("tiled", "export", "flat.map", "flat.tmj", "--assets", ASSETS)
    check(again.code == 0, f"a TMJ export beside a TMX one: {again}")


def test_heights_onto():
    width, height = 16, 8
    cells = [(0, 1 + i % 3, int(i % 11 == 0)) for i in range(width * height // 2)]
    cells[40] = (7, 2, 0)  # beyond the levels, far from the painted cell
    base = write_map("base.map", width, height, 3, cells)
    exported = run("heights", "export", base, "h.png")
    check(exported.code == 0, f"heights export: {exported}")
    greys = grey_pixels(path("h.png"))[2]
    greys[1] = LEVEL_GREYS[3 + 3]  # cell 1, at 1,1: three levels up
    write_png("painted.png", width, height // 2, 0, 8, greys)
    onto = run("heights", "import", "painted.png", "onto.map", "--onto", "base.map")
    expected = [7 if i == 40 else max(0, 3 - step_distance(position(i, width), (1, 1), width)) for i in range(64)]
    moved = sum(1 for i in range(64) if i != 1 and expected[i] != cells[i][0])
    check(onto.code == 0 and onto.out == f"onto.map: 16 x 8, 64 cells; the re-levelling changed {moved} cells\n",
          f"--onto: {onto}")
    _, _, players, back = map_cells(path("onto.map"))
    check(players == 3 and [c[1:] for c in back] == [c[1:] for c in cells], "--onto lost owners, sites or players")
    check([c[0] for c in back] == expected, f"--onto heights: {[c[0] for c in back]}")
    plain = run("heights", "import", "painted.png", "plain.map")
    check(plain.code == 0 and map_cells(path("plain.map"))[2] == 0, f"without --onto, no players: {plain}")
    small = write_map("small.map", 8, 8, 2, [(0, 0, 0)] * 32)
    other = run("heights", "import", "painted.png", "other.map", "--onto", small)
    check(other.code == 1 and other.err == "mapeditor-tool: painted.png: the picture makes a map of 16 x 8 cells, the base "
                                           "map is 8 x 8\n" and not os.path.exists(path("other.map")),
          f"--onto another size: {other}")
    both = run("heights", "import", "painted.png", "x.map", "--onto", small, "--players", "2")
    check(both.code == 2, f"--onto with --players: {both}")


def shifted_layers(text, columns, rows, dx, dy):
    """Tiled's Offset Map on every layer but the hidden exported heights."""
    def shift(match):
        if 'name="exported heights"' in match.group(1):
            return match.group(0)
        gids = [int(n) for n in match.group(2).replace("\n", "").split(",")]
        moved = [0] * len(gids)
        for r in range(rows):
            for c in range(columns):
                moved[(r + dy) % rows * columns + (c + dx) % columns] = gids[r * columns + c]
        return match.group(1) + ",".join(map(str, moved)) + "\n" + match.group(3)
    return re.sub(r'(<layer [^>]*>.*?<data encoding="csv">\n)(.*?)(</data>)', shift, text, flags=re.S)


def test_offset_map_is_named():
    made = run("generate", "g.map", "--size", "32x16", "--players", "2", "--seed", "3")
    check(made.code == 0 and run("tiled", "export", "g.map", "g.tmx", "--assets", ASSETS).code == 0, "export")
    with open(path("g.tmx")) as f:
        text = f.read()
    write_text("moved.tmx", shifted_layers(text, 16, 16, 3, 2))
    said = ("the terrain is the exported map moved 3 tiles right and 2 rows down (Offset Map, with wrap): undo the "
            "Offset Map in Tiled, or import it moved with --accept-offset\n")
    for slopes in ("pinned", "raise", "lower"):
        refused = run("tiled", "import", "moved.tmx", "m.map", "--slopes", slopes)
        check(refused.code == 1 and refused.err == "mapeditor-tool: moved.tmx: " + said and
              not os.path.exists(path("m.map")), f"--slopes {slopes} on a moved map: {refused}")
    accepted = run("tiled", "import", "moved.tmx", "m.map", "--accept-offset")
    check(accepted.code == 0 and accepted.out == "m.map: 32 x 16, 256 cells; the re-levelling changed 0 cells\n" and
          "imported moved 3 tiles right and 2 rows down" in accepted.err, f"--accept-offset: {accepted}")
    # Every cell's values now stand 3 tiles right and 2 rows down of where they were.
    original, moved = map_cells(path("g.map"))[3], map_cells(path("m.map"))[3]
    for i, cell in enumerate(original):
        x, y = position(i, 32)
        c, r = (x // 2 + 3) % 16, (y + 2) % 16
        check(moved[r // 2 * 32 + 2 * c + r % 2] == cell, f"cell {x},{y} did not move with the map")


def test_files_exported_earlier_still_import():
    """An export made before the properties were renamed (tile "height", map
    "version") and before the tilesets counted their pictures' blank slots."""
    here = os.path.dirname(os.path.abspath(__file__))
    fixtures = os.path.join(here, "..", "tiled")
    with open(os.path.join(fixtures, "old-form.tmx")) as f:
        old = f.read()
    check('name="height"' in old and 'name="version"' in old, "the fixture is not in the old form")
    write_text("old.tmx", old)
    back = run("tiled", "import", "old.tmx", "old.map")
    check(back.code == 0 and back.err == "", f"import of an old export: {back}")
    check(map_cells(path("old.map")) == map_cells(os.path.join(fixtures, "old-form.map")), "the old export read otherwise")
    # And a new export of the same map carries the new names and counts.
    exported = run("tiled", "export", os.path.join(fixtures, "old-form.map"), "new.tmx", "--assets", ASSETS)
    check(exported.code == 0, f"export: {exported}")
    with open(path("new.tmx")) as f:
        new = f.read()
    check('name="terrain-height"' in new and 'name="format-version"' in new and 'name="height"' not in new and
          'name="version"' not in new, "the new export still uses names Tiled's attributes carry")


def bounded_run(args, memory_limit_mb=None, timeout=60):
    """mapeditor-tool under /usr/bin/time, which gives its own peak memory
    (a child forked from this process would count this one's pages), killed
    after `timeout` seconds (a stalled read then fails the test instead of
    hanging it), its address space limited when asked."""
    def limit():
        size = memory_limit_mb << 20
        resource.setrlimit(resource.RLIMIT_AS, (size, size))

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as peak:
        start = time.monotonic()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name, cli.TOOL, *args], stdout=out,
                                 stderr=err, stdin=subprocess.DEVNULL, cwd=cli.WORK,
                                 preexec_fn=limit if memory_limit_mb else None)
        try:
            child.wait(timeout)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        seconds = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        peak_text = peak.read().split()
        return cli.Run(child.returncode, out.read().decode(errors="replace"), err.read().decode(errors="replace"),
                       seconds, int(peak_text[-1]) if peak_text and peak_text[-1].isdigit() else 1 << 30)


def one_clean_line(text):
    """One line that ends in a line break and holds no other control character."""
    return text.endswith("\n") and not re.search(r"[\x00-\x09\x0b-\x1f\x7f\x80-\x9f]", text[:-1])


def write_repeated(name, head, piece, count, tail):
    """head, `count` times piece, tail; a megabyte at a time."""
    with open(path(name), "w") as f:
        f.write(head)
        if piece:
            block = piece * max(1, (1 << 20) // len(piece))
            written = 0
            while written < count:
                step = min(count - written, len(block) // len(piece))
                f.write(block[:step * len(piece)])
                written += step
        f.write(tail)
    return path(name)


def test_hostile_inputs():
    """Each file that once stalled the reader, flooded the memory, took time
    out of all proportion or sent file text raw to the terminal: refused (or
    read) at once in one clean line, with the peak memory bounded far below
    what the faults took (gigabytes) and the time far below theirs (tens of
    seconds to forever)."""
    text = flat_export("flat", 8, 4)
    os.mkfifo(path("pipe.tsx"))
    os.mkfifo(path("pipe.tmx"))
    # An external tileset in place of the terrain one; what it names decides.
    first = text.index("<tileset firstgid=\"1\"")
    last = text.index("</tileset>", first) + len("</tileset>")
    named = lambda name, source: write_text(name, text[:first] + f'<tileset firstgid="1" source="{source}"/>' +
                                            text[last:])
    write_text("terrain.xml", text[first:last].replace('firstgid="1" ', ""))
    height_zero = '<property name="terrain-height" type="int" value="0"/>'
    write_text("fraction.tmx", text.replace(height_zero, height_zero.replace('"0"', '"4.6"')))
    write_text("word.tmx", text.replace(height_zero, height_zero.replace('"0"', '"abc"')))
    write_text("large.tmx", text.replace(height_zero, height_zero.replace('"0"', '"100000000000000000000"')))
    write_text("twice.tmx", text.replace('name="terrain-height" type="int" value="1"',
                                         'name="terrain-height" type="int" value="0"'))
    with open(path("utf16.tmx"), "wb") as f:
        f.write(text.encode("utf-16"))
    write_text("string.tmj", '"a map"')
    tmj = run("tiled", "export", "flat.map", "flat.tmj", "--assets", ASSETS)
    check(tmj.code == 0, f"export: {tmj}")
    with open(path("flat.tmj")) as f:
        json_text = f.read()
    # A name given twice: the last counts, as in Tiled.
    write_text("keys.tmj", json_text.replace("{", '{"orientation": "orthogonal", "width": 1,', 1))
    write_gid_lookups(text)
    mb = 1 << 20
    # Files near the size cap (64 MB) that parse without end of elements,
    # written in pieces: the children forked from this process start with
    # its memory, which must stay small for their peaks to mean anything.
    write_repeated("elements.tmx", "<map>", "<a/>", 60 * mb // 4, "</map>")
    write_repeated("objects.tmj", '{"x":[', "{},", 60 * mb // 3, "{}]}")
    write_repeated("attributes.tmx", "<map", "", 0, "".join(f' a{i}="1"' for i in range(160000)) + "/>")
    with open(path("huge.tmx"), "wb") as f:
        f.truncate(300 * mb)  # sparse: the size alone must refuse it
    at = text.index('<data encoding="csv">')
    end = text.index("</data>", at)
    write_repeated("base64.tmx", text[:at] + '<data encoding="base64">', "AAAA", 15 * mb, text[end:])
    # A layer of the user's (no role of ours) named with a title change and a colour.
    write_text("title.tmx", text.replace('name="border grid"', 'name="\x1b]0;owned\x07\x1b[31mred"', 1)
               .replace('value="border-grid"', 'value="sketch"', 1))
    at = text.index('value="mapeditor-map"') + len('value="')
    write_repeated("value.tmx", text[:at], "v", 20 * mb, text[at + len("mapeditor-map"):])
    write_text("newline.tmj", '{"a\\nb\\u001b[31m" 1}')
    rows = [
        # file, status, what standard error says (None: nothing), peak MB at most
        # (the file, 64 MB of tree and 40 to spare), address space limit in MB
        (["pipe.tmx"], 1, "pipe.tmx: not a regular file", 32, None),
        ([named("fifo.tmx", "pipe.tsx")], 1, "tileset pipe.tsx: not a regular file", 32, None),
        ([named("zero.tmx", "/dev/zero")], 1, "tileset /dev/zero: not a regular file", 32, None),
        ([named("stdin.tmx", "/dev/stdin")], 1, "tileset /dev/stdin: not a regular file", 32, None),
        (["huge.tmx"], 1, "huge.tmx: the file is larger than 64 MB, more than any map holds", 32, None),
        (["elements.tmx"], 1, "line 1: the file holds more elements, attributes and text than 64 MB can keep", 200, None),
        (["objects.tmj"], 1, "line 1: the file holds more values and text than 64 MB can keep", 200, None),
        (["elements.tmx"], 1, "elements.tmx: not enough memory to read the file", 100, 100),
        (["attributes.tmx"], 1, "attributes.tmx: the map has no orientation: mapeditor-tool reads staggered maps", 32, None),
        (["base64.tmx"], 1, "layer border: the tile data holds about 11796480 tiles, not 16", 200, None),
        (["title.tmx"], 0, "layer \\e]0;owned\\x07\\e[31mred is not one of the export's; ignored", 32, None),
        (["value.tmx"], 1, "its format property says " + "v" * 60 + "... (20971520 bytes), not mapeditor-map", 200, None),
        (["newline.tmj"], 1, 'line 1: a : is missing after "a\\nb\\e[31m"', 32, None),
        (["lookups.tmx"], 0, None, 64, None),  # 65,534 tiles, each used
        (["fraction.tmx"], 1, "tile 3 of tileset terrain has terrain-height 4.6, not a whole number from -32768 to 32767", 32,
         None),
        (["word.tmx"], 1, "tile 3 of tileset terrain has terrain-height abc, not a whole number", 32, None),
        (["large.tmx"], 1, "tile 3 of tileset terrain has terrain-height 100000000000000000000, not a whole number", 32, None),
        (["twice.tmx"], 1, "tile 3 of tileset terrain and tile 4 of tileset terrain both have height 0: give each its own",
         32, None),
        ([named("xml.tmx", "terrain.xml")], 0, None, 32, None),  # TSX content under another name
        (["utf16.tmx"], 1, "utf16.tmx: the file is UTF-16 (or holds NUL bytes): Tiled's files are UTF-8", 32, None),
        (["string.tmj"], 1, "string.tmj: JSON, but not a TMJ map: its top is not an object", 32, None),
        (["keys.tmj"], 0, None, 32, None),
    ]
    results = []
    for args, code, message, peak_mb, limit_mb in rows:
        # The sanitizers reserve their shadow memory up front, so they run under
        # no address-space limit, and their bookkeeping is not the reader's peak.
        if cli.SANITIZED and limit_mb:
            continue
        if os.path.exists(path("out.map")):
            os.remove(path("out.map"))
        result = bounded_run(["tiled", "import", *args, "out.map"], memory_limit_mb=limit_mb)
        size = os.path.getsize(path(args[0])) if os.path.isfile(path(args[0])) else 0
        results.append(f"{os.path.basename(args[0])} ({size >> 20} MB): {result.seconds:.2f} s, {result.peak_kb >> 10} MB peak")
        check(result.seconds < 30, f"{args[0]}: still reading after {result.seconds:.0f} s: {result}")
        check(result.code == code and os.path.exists(path("out.map")) == (code == 0), f"{args[0]}: {result}")
        check(result.err == "" if message is None else one_clean_line(result.err) and message in result.err,
              f"{args[0]}: {result}")
        check(cli.SANITIZED or result.peak_kb < peak_mb << 10, f"{args[0]}: {result.peak_kb >> 10} MB at the peak")
    print("\n".join(results))


def write_gid_lookups(text):
    """A 256 x 510 map whose terrain uses 65,534 tiles of one tileset, each
    of its own height: every tile id is looked up once."""
    count, width, height = 65534, 128, 510
    first = text.index('<tileset firstgid="1"')
    last = text.index("</tileset>", first) + len("</tileset>")
    tiles = "".join(f'<tile id="{k}"><properties><property name="terrain-height" type="int" value="{k - 32767}"/>'
                    f'</properties></tile>' for k in range(count))
    big = f'<tileset firstgid="100000" name="many" tilewidth="64" tileheight="32" tilecount="{count}" columns="1">'
    body = text[:first] + big + tiles + "</tileset>" + text[last:]
    body = re.sub(r'width="4" height="4"', f'width="{width}" height="{height}"', body)
    body = body.replace('<property name="size" value="8x4"/>', f'<property name="size" value="256x510"/>')
    terrain = ",".join(str(100000 + i % count) for i in range(width * height))
    empty = ",".join(["0"] * (width * height))
    parts = re.split(r'(<data encoding="csv">\n)(.*?)(</data>)', body, flags=re.S)
    names = re.findall(r'<layer [^>]*name="([^"]*)"', body)
    out = parts[0]
    for i, name in enumerate(names):
        data = terrain if name in ("terrain", "exported heights") else empty
        out += parts[1 + 4 * i] + data + "\n" + parts[3 + 4 * i] + parts[4 + 4 * i]
    write_text("lookups.tmx", out)


def main():
    global ASSETS
    if len(sys.argv) != 3:
        sys.exit("usage: tiled_cli.py MAPEDITOR_TOOL ASSETS")
    cli.TOOL, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_tests([test_largest_round_trip, test_painted_slopes, test_missing_cells_and_refusals, test_heights_onto,
               test_hostile_inputs, test_files_exported_earlier_still_import, test_offset_map_is_named],
              cli.work_folder)


if __name__ == "__main__":
    main()
