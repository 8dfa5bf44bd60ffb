# SPDX-License-Identifier: MIT
"""Tiled itself on mapeditor-tool's exports: its command-line rasteriser draws an
export as `mapeditor-tool render` draws the map, pixel for pixel away from the
seam, and a map Tiled has re-saved (TMX and JSON) comes back byte for byte.

Usage: tiled_e2e.py MAPEDITOR_TOOL ASSETS
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import tool_cli as cli
from steps import run_tests
from tool_cli import check, path, read_bytes, run

ASSETS = ""
COLUMN, ROW = 32, 16  # pixels per grid column and row
# Tiled's picture starts two rows higher than render's: the border row's
# layer is offset by -32 pixels and Tiled widens the canvas for it.
TOP_MARGIN = 32


def tiled_env():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", cli.WORK)
    return env


def tiled(*args):
    done = subprocess.run(list(args), capture_output=True, text=True, cwd=cli.WORK, env=tiled_env(), timeout=120)
    check(done.returncode == 0, f"{' '.join(args)}: exit {done.returncode}, {done.stderr.strip()}")


def pixels(file_name):
    """(width, height, RGBA bytes) of a picture, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path(file_name)], capture_output=True, text=True, check=True)
    width, height = map(int, size.stdout.split())
    data = subprocess.run(["convert", path(file_name), "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    return width, height, data


def compare(render_png, tiled_png, map_width):
    """Differing pixels away from the seam (the first column's width, where
    Tiled cannot draw the last column's right half), and over the whole
    picture once Tiled's overhang past the right edge is folded onto it."""
    rw, rh, r = pixels(render_png)
    tw, th, t = pixels(tiled_png)
    check((tw, th) == (rw + COLUMN, rh + TOP_MARGIN), f"Tiled's picture is {tw} x {th}, render's {rw} x {rh}")
    check(rw == map_width * COLUMN, f"render's picture is {rw} wide")
    away = folded = 0
    for y in range(rh):
        row_r = r[y * rw * 4:(y + 1) * rw * 4]
        ty = y + TOP_MARGIN
        row_t = bytearray(t[ty * tw * 4:ty * tw * 4 + rw * 4])
        overhang = t[ty * tw * 4 + rw * 4:(ty + 1) * tw * 4]
        for x in range(COLUMN):
            if overhang[4 * x + 3] != 0:
                row_t[4 * x:4 * x + 4] = overhang[4 * x:4 * x + 4]
        # Where Tiled draws nothing render's cleared surface is black.
        for x in range(rw):
            if row_t[4 * x + 3] == 0:
                row_t[4 * x:4 * x + 4] = b"\0\0\0\xff"
        if bytes(row_t) == row_r:
            continue
        for x in range(rw):
            if row_t[4 * x:4 * x + 4] != row_r[4 * x:4 * x + 4]:
                folded += 1
                away += x >= COLUMN
    return away, folded


def test_rasteriser_draws_what_render_draws():
    made = run("generate", "g.map", "--size", "64x64", "--players", "8", "--seed", "24")
    check(made.code == 0, f"generate: {made}")
    # Owners round every site, so markers of all eight colours show.
    with open(path("g.map")) as f:
        numbers = f.read().split()
    header, cells = numbers[:3], [numbers[3 + 3 * i:6 + 3 * i] for i in range(64 * 32)]
    sites = [i for i, c in enumerate(cells) if c[2] == "1"]
    def steps(a, b):
        across = abs(a[0] - b[0])
        return (min(across, 64 - across) + abs(a[1] - b[1])) // 2

    for i, c in enumerate(cells):
        near = min(sites, key=lambda s: steps(cli.position(s, 64), cli.position(i, 64)))
        c[1] = cells[near][1]
    with open(path("g.map"), "w") as f:
        f.write(" ".join(header) + "\n" + "".join(" ".join(c) + "\n" for c in cells))
    exported = run("tiled", "export", "g.map", "g.tmx", "--assets", ASSETS)
    check(exported.code == 0, f"export: {exported}")
    results = []
    for grid in (False, True):
        options = ["--grid"] if grid else []
        rendered = run("render", "g.map", "render.png", "--assets", ASSETS, *options)
        check(rendered.code == 0, f"render: {rendered}")
        # The grid layers are hidden: shown with every layer, less the exported heights.
        shown = ["--ignore-visibility", "--hide-layer", "exported heights"] if grid else []
        tiled("tmxrasterizer", *shown, "g.tmx", "tiled.png")
        away, folded = compare("render.png", "tiled.png", 64)
        results.append(f"grid {'on' if grid else 'off'}: {away} differing pixels away from the seam, "
                       f"{folded} with the seam folded")
        check(away == 0 and folded == 0, results[-1])
    print("\n".join(results))


def test_maps_tiled_resaved_come_back():
    made = run("generate", "r.map", "--size", "128x96", "--players", "16", "--seed", "7")
    check(made.code == 0, f"generate: {made}")
    for out in ("r.tmx", "r.tmj"):
        check(run("tiled", "export", "r.map", out, "--assets", ASSETS).code == 0, f"export {out}")
    # TMX to TMX, TMX to JSON, JSON to TMX, each read by Tiled and written anew.
    for source, target, kind in (("r.tmx", "a.tmx", "tmx"), ("r.tmx", "b.tmj", "json"), ("r.tmj", "c.tmx", "tmx")):
        tiled("tiled", "--export-map", kind, source, target)
        back = run("tiled", "import", target, "back.map")
        check(back.code == 0 and back.err == "", f"import of Tiled's {target}: {back}")
        check(read_bytes(path("back.map")) == read_bytes(path("r.map")), f"Tiled's {target} did not come back")
    print("TMX, JSON and TMX-from-TMJ re-saved by Tiled came back byte for byte")


def edit_in_tiled(source, target):
    """What a map maker adds in Tiled, then saved by Tiled itself: a map
    property, a note on the terrain layer, the owners layer hidden and
    faded, a layer of notes and an object layer, the sites layer on top."""
    tree = ET.parse(path(source))
    root = tree.getroot()
    ET.SubElement(root.find("properties"), "property", name="author", value="me")
    layers = {layer.get("name"): layer for layer in root.findall("layer")}
    ET.SubElement(layers["terrain"].find("properties"), "property", name="note", value="keep")
    layers["owners"].set("visible", "0")
    layers["owners"].set("opacity", "0.5")
    notes = ET.SubElement(root, "layer", id="20", name="notes", width=root.get("width"), height=root.get("height"))
    data = ET.SubElement(notes, "data", encoding="csv")
    data.text = ",".join(["1"] + ["0"] * (int(root.get("width")) * int(root.get("height")) - 1))
    marks = ET.SubElement(root, "objectgroup", id="21", name="marks")
    ET.SubElement(marks, "object", id="1", x="5", y="6")
    root.remove(layers["sites"])
    root.append(layers["sites"])
    root.set("nextlayerid", "22")
    tree.write(path("edited.tmx"))
    tiled("tiled", "--export-map", "tmx", "edited.tmx", target)


def check_kept(file_name):
    root = ET.parse(path(file_name)).getroot()
    layers = [(e.tag, e.get("name"), e.get("visible", "1")) for e in root if e.tag in ("layer", "objectgroup")]
    check([name for _, name, _ in layers] == ["border", "terrain", "owners", "grid", "border grid", "exported heights",
                                              "notes", "marks", "sites"], f"{file_name}: layers {layers}")
    check(("layer", "owners", "0") in layers, f"{file_name}: owners shown again")
    properties = {p.get("name"): p.get("value") for p in root.find("properties")}
    check(properties.get("author") == "me", f"{file_name}: map properties {properties}")
    terrain = [e for e in root.findall("layer") if e.get("name") == "terrain"][0]
    check({p.get("name"): p.get("value") for p in terrain.find("properties")}.get("note") == "keep",
          f"{file_name}: the terrain layer's note is lost")
    check(root.find("objectgroup/object") is not None, f"{file_name}: the object is lost")


def test_update_keeps_the_tiled_side():
    for name, seed in (("u1.map", "3"), ("u2.map", "4")):
        check(run("generate", name, "--size", "64x48", "--players", "6", "--seed", seed).code == 0, f"generate {name}")
    check(run("tiled", "export", "u1.map", "u.tmx", "--assets", ASSETS).code == 0, "export")
    edit_in_tiled("u.tmx", "u.tmx")
    # Two rounds: the map changes, the file is updated, Tiled reads and saves it, the import gives the map.
    for name in ("u2.map", "u1.map"):
        update_and_read_back("u.tmx", name)
    print("two updates kept the notes and object layers, properties, order and visibility; Tiled re-read both")


def update_and_read_back(tiled_file, name):
    """Updates `tiled_file` from the map `name`; our import of it and of
    Tiled's re-save must both give that map, and the re-save keep what was
    added in Tiled."""
    updated = run("tiled", "export", name, tiled_file, "--update", "--assets", ASSETS)
    check(updated.code == 0 and updated.err == "", f"update of {tiled_file} from {name}: {updated}")
    if tiled_file.endswith(".tmx"):
        check_kept(tiled_file)
    back = run("tiled", "import", tiled_file, "back.map")
    check(back.code == 0 and read_bytes(path("back.map")) == read_bytes(path(name)), f"import after update: {back}")
    tiled("tiled", "--export-map", "tmx", tiled_file, "resaved.tmx")
    check_kept("resaved.tmx")
    back = run("tiled", "import", "resaved.tmx", "back.map")
    check(back.code == 0 and read_bytes(path("back.map")) == read_bytes(path(name)),
          f"import of Tiled's re-save of the update of {tiled_file} from {name}: {back}")


def test_tmj_update_keeps_the_tiled_side():
    # The TMJ file as Tiled writes it (its members in its own order), edited as above.
    for name, seed in (("j1.map", "5"), ("j2.map", "6")):
        check(run("generate", name, "--size", "64x48", "--players", "6", "--seed", seed).code == 0, f"generate {name}")
    check(run("tiled", "export", "j1.map", "j.tmx", "--assets", ASSETS).code == 0, "export")
    edit_in_tiled("j.tmx", "j.tmx")
    tiled("tiled", "--export-map", "json", "j.tmx", "j.tmj")
    for name in ("j2.map", "j1.map"):
        update_and_read_back("j.tmj", name)
    print("two updates of a TMJ file Tiled wrote kept what was added in Tiled; Tiled re-read both")


def main():
    global ASSETS
    if len(sys.argv) != 3:
        sys.exit("usage: tiled_e2e.py MAPEDITOR_TOOL ASSETS")
    cli.TOOL, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_tests([test_rasteriser_draws_what_render_draws, test_maps_tiled_resaved_come_back,
               test_update_keeps_the_tiled_side, test_tmj_update_keeps_the_tiled_side], cli.work_folder)


if __name__ == "__main__":
    main()
