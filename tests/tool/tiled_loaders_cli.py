# SPDX-License-Identifier: MIT
"""Other people's loaders of Tiled maps read mapeditor-tool's exports: tmx-parser
the TMX file, @kayahr/tiled (its JSON schema of Tiled's format and its layer
decoder) the TMJ file. Each must see every layer with its visibility, every
cell's tile resolved from its gid to our tileset and tile, whose properties
give back the cell's height, owner and landing site, and the map's
properties. scripts/install-deps.sh installs the loaders (tests/tool/loaders/
pins them); without them the test fails, naming what is missing.

Usage: tiled_loaders_cli.py MAPEDITOR_TOOL ASSETS
"""
import json
import os
import random
import shutil
import subprocess
import sys

import tool_cli as cli
from steps import check, run_tests
from tool_cli import path, run, write_map

ASSETS = ""
LOADERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "loaders")
# Where install-deps.sh installs them: one folder per user, outside the checkout.
MODULES = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "mapeditor-test", "node")

WIDTH, HEIGHT, PLAYERS = 64, 64, 32
LAYERS = [("border", True), ("terrain", True), ("owners", True), ("sites", True), ("grid", False),
          ("border grid", False), ("exported heights", False)]


def cell_of_tile(tile, width):
    """The map's cell index of Tiled's tile number `tile`: tile (c, r) is cell (2c + r mod 2, r)."""
    c, r = tile % (width // 2), tile // (width // 2)
    return (r // 2) * width + 2 * c + r % 2


def seen_by_loaders(tmx, tmj):
    node = shutil.which("node")
    check(node is not None, "node is not installed (Debian's nodejs package; scripts/install-deps.sh installs it)")
    result = subprocess.run([node, os.path.join(LOADERS, "tiled_loaders.js"), MODULES, tmx, tmj],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"the loaders failed (status {result.returncode}): {result.stderr.strip()}")
    return json.loads(result.stdout)


def check_cells(loader, name, tiles, cells, expected):
    """expected(cell): (tileset, {property: value}) or None for no tile."""
    check(len(tiles) == len(cells), f"{loader}: layer {name} has {len(tiles)} tiles, not {len(cells)}")
    for tile, seen in enumerate(tiles):
        cell = cell_of_tile(tile, WIDTH)
        want = expected(cells[cell])
        got = None if seen is None else (seen[0], {k: v for k, v in seen[2].items() if k in (want or ({}, {}))[1]})
        check(got == want, f"{loader}: layer {name}, tile {tile} (cell {cli.position(cell, WIDTH)}, "
                           f"{cells[cell]}): {seen}, expected {want}")


def test_loaders_read_the_exports():
    rng = random.Random(7)
    cells = [(rng.randint(-3, 5), rng.randint(0, PLAYERS), int(rng.random() < 0.05))
             for _ in range(WIDTH * HEIGHT // 2)]
    cells[3], cells[100], cells[801] = (9, -7, 1), (-300, 300, 0), (-4, 33, 1)  # outside the editor's ranges
    original = write_map("island.map", WIDTH, HEIGHT, PLAYERS, cells)
    for out in ("island.tmx", "island.tmj"):
        exported = run("tiled", "export", original, out, "--assets", ASSETS)
        check(exported.code == 0, f"export {out}: {exported}")
    seen = seen_by_loaders(path("island.tmx"), path("island.tmj"))

    tmj = seen["tmj"]
    check(tmj["schemaErrors"] == [], f"{tmj['loader']}: the TMJ export breaks its schema: {tmj['schemaErrors']}")
    check(tmj["rejectsBadStagger"], f"{tmj['loader']}: its schema took a map staggered on 'z'")
    check((tmj["staggeraxis"], tmj["staggerindex"]) == ("y", "odd"), f"{tmj['loader']}: stagger {tmj}")
    for view in (seen["tmx"], tmj):
        loader = view["loader"]
        check((view["orientation"], view["width"], view["height"]) == ("staggered", WIDTH // 2, HEIGHT),
              f"{loader}: a {view['orientation']} map of {view['width']} x {view['height']} tiles")
        check(view["properties"] == {"format": "mapeditor-map", "format-version": 1, "players": PLAYERS,
                                     "size": f"{WIDTH}x{HEIGHT}"}, f"{loader}: map properties {view['properties']}")
        check(view["tilesets"] == ["terrain", "owners", "sites", "decoration"], f"{loader}: tilesets {view['tilesets']}")
        check([(layer["name"], layer["visible"]) for layer in view["layers"]] == LAYERS,
              f"{loader}: layers {[(layer['name'], layer['visible']) for layer in view['layers']]}")
        layers = {layer["name"]: layer for layer in view["layers"]}
        for name in ("terrain", "exported heights"):
            check_cells(loader, name, layers[name]["tiles"], cells, lambda c: ("terrain", {"terrain-height": c[0]}))
        check_cells(loader, "owners", layers["owners"]["tiles"], cells,
                    lambda c: ("owners", {"owner": c[1]}) if c[1] != 0 else None)
        check_cells(loader, "sites", layers["sites"]["tiles"], cells,
                    lambda c: ("sites", {"site": True}) if c[2] else None)
        check_cells(loader, "grid", layers["grid"]["tiles"], cells, lambda c: ("decoration", {"decoration": "grid"}))
        for layer in view["layers"]:
            role = layer["properties"].get("role")
            check(role == layer["name"].replace(" ", "-"), f"{loader}: layer {layer['name']} has role {role}")


def main():
    global ASSETS
    if len(sys.argv) != 3:
        sys.exit("usage: tiled_loaders_cli.py MAPEDITOR_TOOL ASSETS")
    cli.TOOL, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_tests([test_loaders_read_the_exports], cli.work_folder)


if __name__ == "__main__":
    main()
