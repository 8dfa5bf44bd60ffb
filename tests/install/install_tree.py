"""The installed program as a user gets it from "cmake --install": the file
list, the menu entry, the icon, the AppStream metadata, both man pages,
maptool after the prefix was moved, and the launcher's answers that need no
display.

Usage: install_tree.py CMAKE BUILD_DIR
"""
import gzip
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import check, run_tests  # noqa: E402

CMAKE, BUILD = sys.argv[1], os.path.abspath(sys.argv[2])
APP_ID = "org.example.mapeditor"
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
# A 4 x 2 map for 2 players with one raised, claimed landing site.
TINY_MAP = "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n"


def run(*args, cwd=None, env=None, timeout=60):
    return subprocess.run([str(a) for a in args], cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=timeout)


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def png_header(path):
    """(width, height, bit depth, colour type) from a PNG's IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(33)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG")
    return struct.unpack(">IIBB", head[16:26])


def install(prefix):
    result = run(CMAKE, "--install", BUILD, "--prefix", prefix)
    check(result.returncode == 0, f"cmake --install failed: {result.stderr}")


def check_file_list(prefix):
    assets = os.path.join(BUILD, "assets")
    artwork = {os.path.join("share/mapeditor", f) for f in files_under(assets) if f != ".stamp"}
    for needed in ["intro.png", "GUI.png", "posrect.png", "PColors.txt", "terrain/13.png", "font/font.ini"]:
        check(os.path.join("share/mapeditor", needed) in artwork, f"the build's artwork has no {needed}")
    expected = artwork | {
        "bin/mapeditor", "bin/maptool", "libexec/mapeditor/mapeditor", "libexec/mapeditor/maptool-drawing.so",
        f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/man/man1/mapeditor.1.gz", "share/man/man1/maptool.1.gz",
        "share/doc/mapeditor/copyright", "share/doc/mapeditor/changelog.gz",
    } | {f"share/icons/hicolor/{n}x{n}/apps/mapeditor.png" for n in ICON_SIZES}
    installed = files_under(prefix)
    check(installed == expected, f"missing {sorted(expected - installed)}, unexpected {sorted(installed - expected)}")
    for program in ["bin/mapeditor", "bin/maptool", "libexec/mapeditor/mapeditor"]:
        check(os.stat(os.path.join(prefix, program)).st_mode & stat.S_IXOTH, f"{program} is not executable")
    for name in artwork:
        with open(os.path.join(prefix, name), "rb") as a, open(os.path.join(assets, name[16:]), "rb") as b:
            check(a.read() == b.read(), f"{name} differs from the build's")


def check_desktop_entry_and_metadata(prefix):
    desktop = os.path.join(prefix, "share/applications", f"{APP_ID}.desktop")
    result = run("desktop-file-validate", desktop)
    check(result.returncode == 0 and not (result.stdout + result.stderr).strip(),
          f"desktop-file-validate: {result.stdout}{result.stderr}")
    with open(desktop) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(os.access(os.path.join(prefix, "bin", entry["Exec"]), os.X_OK), f"Exec={entry['Exec']} is not in bin/")
    for n in ICON_SIZES:
        icon = os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/{entry['Icon']}.png")
        check(os.path.exists(icon), f"no {n}x{n} icon named {entry['Icon']}")
        check(png_header(icon) == (n, n, 8, 6), f"{icon}: {png_header(icon)} is not {n}x{n} RGBA")
    # validate-tree also checks that the metadata's launchable names the
    # installed desktop entry and that the icon is there.
    metainfo = os.path.join(prefix, "share/metainfo", f"{APP_ID}.metainfo.xml")
    for args in (["validate", "--no-net", "--pedantic", metainfo], ["validate-tree", "--no-net", prefix]):
        result = run("appstreamcli", *args)
        output = result.stdout + result.stderr
        check(result.returncode == 0 and "Validation was successful." in output and
              not re.search(r"^[EWIP]: ", output, re.M), f"appstreamcli {args[0]}: {output}")


def check_man_pages(prefix):
    pages = {}
    for page in ["mapeditor", "maptool"]:
        path = os.path.join(prefix, f"share/man/man1/{page}.1.gz")
        with gzip.open(path, "rt") as f:
            pages[page] = f.read()
        result = subprocess.run(["groff", "-man", "-ww", "-z"], input=pages[page], capture_output=True, text=True)
        check(result.returncode == 0 and not result.stderr, f"groff on {page}.1: {result.stderr}")
        result = run("man", "--warnings", "-l", path, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
        check(result.returncode == 0 and not result.stderr and "EXIT STATUS" in result.stdout,
              f"man -l {page}.1: {result.stderr}")
    # Every command and option that maptool --help lists has its place in the page.
    usage = run(os.path.join(prefix, "bin/maptool"), "--help").stdout
    commands = set(re.findall(r"^(?:Usage:)?\s+maptool (\w+)", usage, re.M))
    options = set(re.findall(r"--[a-z]+", usage))
    check({"info", "check", "render"} <= commands, f"maptool --help lists {commands}")
    for command in commands:
        check(f".SS {command}\n" in pages["maptool"], f"maptool.1 has no section for {command}")
    for option in options:
        check(option.replace("-", "\\-") in pages["maptool"], f"maptool.1 does not mention {option}")
    for status in ["0", "1", "2", "3"]:
        check(f".TP\n.B {status}\n" in pages["maptool"], f"maptool.1 lists no exit status {status}")


def check_moved_maptool(prefix, moved, work):
    # The first prefix is gone: nothing may lead back to it.
    shutil.move(prefix, moved)
    with open(os.path.join(work, "tiny.map"), "w") as f:
        f.write(TINY_MAP)
    empty = os.path.join(work, "no artwork")
    os.mkdir(empty)
    tool = os.path.join(moved, "bin/maptool")
    tile = os.path.join(moved, "share/mapeditor/terrain/3.png")
    cases = [
        # (what, arguments, status, text expected on standard error, done first)
        ("installed, no --assets", [tool, "render", "tiny.map", "a.png"], 0, "", None),
        ("installed, --assets overrides", [tool, "render", "tiny.map", "b.png", "--assets", empty], 3, empty, None),
        ("build folder, no --assets", [os.path.join(BUILD, "tool/maptool"), "render", "tiny.map", "c.png"], 0,
         "", None),
        # Without one of its tiles the moved installation cannot draw: the
        # artwork came from there, not from the build.
        ("installed, a tile missing", [tool, "render", "tiny.map", "d.png"], 3, f"{moved}/share/mapeditor:",
         lambda: os.remove(tile)),
    ]
    for what, args, status, text, before in cases:
        if before:
            before()
        result = run(*args, cwd=work, env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
        check(result.returncode == status, f"{what}: exit {result.returncode}, expected {status}: {result.stderr}")
        check(text in result.stderr, f"{what}: {text!r} not in {result.stderr!r}")
        picture = os.path.join(work, args[3])
        if status == 0:
            check(png_header(picture)[:2] == (128, 48), f"{what}: picture of {png_header(picture)[:2]}")
        else:
            check(not os.path.exists(picture), f"{what}: a picture was written")


def check_launcher_without_display(prefix, work):
    launcher = os.path.join(prefix, "bin/mapeditor")
    home = os.path.join(work, "home dir")
    os.mkdir(home)
    blocker = os.path.join(work, "a file")
    open(blocker, "w").close()
    base = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "HOME", "DISPLAY")}
    base["SDL_VIDEODRIVER"] = "dummy"  # were the editor started by mistake, it would not reach an X server
    default_folder = os.path.join(home, ".local/share/mapeditor")
    cases = [
        # (what, arguments, environment, status, text expected in the output)
        ("--help names the folder", ["--help"], {"HOME": home}, 0, default_folder),
        ("a relative XDG_DATA_HOME is ignored", ["--help"], {"HOME": home, "XDG_DATA_HOME": "rel"}, 0,
         default_folder),
        ("an argument", ["island.map"], {"HOME": home}, 2, "Usage: mapeditor"),
        ("the folder cannot be made", [], {"HOME": home, "XDG_DATA_HOME": os.path.join(blocker, "data")}, 1,
         f"mapeditor: cannot make the map folder {blocker}/data/mapeditor: Not a directory"),
        ("no HOME and no XDG_DATA_HOME", [], {}, 1, "mapeditor: cannot make the map folder"),
    ]
    for what, args, env, status, text in cases:
        result = run(launcher, *args, cwd=work, env=dict(base, **env), timeout=20)
        check(result.returncode == status, f"{what}: exit {result.returncode}, expected {status}")
        output = result.stdout if status == 0 else result.stderr
        check(text in output, f"{what}: {text!r} not in {output!r}")
        if status == 1:
            check(result.stdout == "" and result.stderr.count("\n") == 1, f"{what}: not one line: {result.stderr!r}")
    check(not os.path.exists(os.path.join(home, ".local")), "a failed or --help start made the map folder")


def main():
    top = tempfile.mkdtemp(prefix="mapeditor install ")
    try:
        prefix = os.path.join(top, "pre fix")
        install(prefix)
        steps = [
            ("file_list", lambda: check_file_list(prefix)),
            ("desktop_entry_and_metadata", lambda: check_desktop_entry_and_metadata(prefix)),
            ("man_pages", lambda: check_man_pages(prefix)),
            ("launcher_without_display", lambda: check_launcher_without_display(prefix, top)),
            ("moved_maptool", lambda: check_moved_maptool(prefix, os.path.join(top, "moved prefix"), top)),
        ]
        run_tests(steps)
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
