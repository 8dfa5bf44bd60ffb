# SPDX-License-Identifier: MIT
"""Runs `mapeditor-tool tiled export/import` and `heights import --onto` as a user
does: the files they write, their round trips, the re-levelling of painted
slopes, and what they refuse.

Usage: tiled_cli.py MAPEDITOR_TOOL ASSETS
"""
import os
import random
import re
import sys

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
    write_text("bare.tmx", text.replace('orientation="staggered"', ''))
    write_text("axis.tmx", text.replace('staggeraxis="y"', ''))
    write_text("format.tmx", text.replace('value="mapeditor-map"', 'value=""'))
    before = listing()
    refusals = [
        (["tiled", "import", "even.tmx", "e.map"], 1, "mapeditor-tool: even.tmx: the map is staggered with stagger axis y "
         "and stagger index even: mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, as it "
         "exports them\n"),
        # What the file does not say is named as missing, never as an empty word.
        (["tiled", "import", "bare.tmx", "e.map"], 1, "mapeditor-tool: bare.tmx: the map has no orientation: "
         "mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, as it exports them\n"),
        (["tiled", "import", "axis.tmx", "e.map"], 1, "mapeditor-tool: axis.tmx: the map is staggered with no stagger "
         "axis and stagger index odd: mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, "
         "as it exports them\n"),
        (["tiled", "import", "format.tmx", "e.map"], 1,
         'mapeditor-tool: format.tmx: its format property says "", not mapeditor-map\n'),
        (["tiled", "import", "flat.map", "e.map"], 1, "mapeditor-tool: flat.map: line 1: not an XML document\n"),
        (["tiled", "import", "none.tmx", "e.map"], 1, "mapeditor-tool: none.tmx: Cannot open the file: No such file or directory\n"),
        (["tiled", "export", "flat.map", "flat.xml"], 2, None),
        (["tiled", "export", "flat.map", "flat.map"], 2, None),
        (["tiled", "import", "flat.tmx", "flat.tmj"], 2, None),
        (["tiled", "import", "flat.tmx", "e.map", "--slopes", "smooth"], 2, None),
        (["tiled", "import", "flat.tmx", "e.map", "--missing", "6"], 2, None),
        (["tiled", "convert"], 2, None),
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


def main():
    global ASSETS
    if len(sys.argv) != 3:
        sys.exit("usage: tiled_cli.py MAPEDITOR_TOOL ASSETS")
    cli.TOOL, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_tests([test_largest_round_trip, test_painted_slopes, test_missing_cells_and_refusals, test_heights_onto],
              cli.work_folder)


if __name__ == "__main__":
    main()
