# SPDX-License-Identifier: MIT
"""The installed program as a user gets it from "cmake --install": the file
list, the menu entry, the icon, the AppStream metadata and the release it
names, both man pages, mapeditor-tool after the prefix was moved, and the
launcher's answers and links that need no display: --help and --version,
its map folder and the one-time move of maps from the old one, its links to
the artwork, the editor's exit where no display is, and --recover.

Usage: install_tree.py CMAKE BUILD_DIR VERSION
"""
import gzip
import os
import pwd
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import check, run_tests  # noqa: E402

CMAKE, BUILD, VERSION = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_ID = "org.example.mapeditor"
ARTWORK = "share/mapeditor/artwork"
NO_DISPLAY = "Unable to set 800x600 video: no graphical display, only SDL's text-mode driver caca\n"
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
    artwork = {os.path.join(ARTWORK, f) for f in files_under(assets) if f != ".stamp"}
    for needed in ["intro.png", "GUI.png", "posrect.png", "PColors.txt", "terrain/13.png", "font/font.ini"]:
        check(os.path.join(ARTWORK, needed) in artwork, f"the build's artwork has no {needed}")
    expected = artwork | {
        "bin/mapeditor", "bin/mapeditor-tool", "libexec/mapeditor/mapeditor", "libexec/mapeditor/mapeditor-tool-drawing.so",
        f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/man/man1/mapeditor.1.gz", "share/man/man1/mapeditor-tool.1.gz",
        "share/doc/mapeditor/copyright", "share/doc/mapeditor/changelog.gz",
    } | {f"share/icons/hicolor/{n}x{n}/apps/mapeditor.png" for n in ICON_SIZES}
    installed = files_under(prefix)
    check(installed == expected, f"missing {sorted(expected - installed)}, unexpected {sorted(installed - expected)}")
    for program in ["bin/mapeditor", "bin/mapeditor-tool", "libexec/mapeditor/mapeditor"]:
        check(os.stat(os.path.join(prefix, program)).st_mode & stat.S_IXOTH, f"{program} is not executable")
    for name in artwork:
        with open(os.path.join(prefix, name), "rb") as a, open(os.path.join(assets, os.path.relpath(name, ARTWORK)), "rb") as b:
            check(a.read() == b.read(), f"{name} differs from the build's")
    # Debian's maptool package owns that name: nothing installed uses it, in
    # a file's name or in what it says (man pages and changelog unpacked).
    for name in installed:
        opener = gzip.open if name.endswith(".gz") else open
        with opener(os.path.join(prefix, name), "rb") as f:
            check(b"maptool" not in name.encode() + f.read().lower(), f"{name} names maptool")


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
    # The newest release is this version, on the day of the changelog's newest entry.
    with open(metainfo) as f:
        release = re.search(r'<release version="([^"]+)" date="([^"]+)"', f.read())
    with gzip.open(os.path.join(prefix, "share/doc/mapeditor/changelog.gz"), "rt") as f:
        changelog = f.read()
    logged = re.match(r"mapeditor \(([^)]+)\)", changelog)
    stamp = re.search(r"^ -- .+>  (.+)$", changelog, re.M)
    logged_date = subprocess.run(["date", "-u", "-d", stamp.group(1), "+%Y-%m-%d"], capture_output=True,
                                 text=True).stdout.strip() if stamp else None
    check(release and logged and release.group(1) == logged.group(1) == VERSION,
          f"versions: metainfo {release and release.group(1)}, changelog {logged and logged.group(1)}, "
          f"CMake {VERSION}")
    check(release.group(2) == logged_date, f"release date {release.group(2)}, changelog {logged_date}")


def check_man_pages(prefix):
    pages = {}
    for page in ["mapeditor", "mapeditor-tool"]:
        path = os.path.join(prefix, f"share/man/man1/{page}.1.gz")
        with gzip.open(path, "rt") as f:
            pages[page] = f.read()
        check(f'"mapeditor {VERSION}"' in pages[page].split("\n.TH ", 1)[-1].split("\n", 1)[0],
              f"{page}.1 does not name version {VERSION} in its .TH line")
        result = subprocess.run(["groff", "-man", "-ww", "-z"], input=pages[page], capture_output=True, text=True)
        check(result.returncode == 0 and not result.stderr, f"groff on {page}.1: {result.stderr}")
        result = run("man", "--warnings", "-l", path, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
        check(result.returncode == 0 and not result.stderr and "EXIT STATUS" in result.stdout,
              f"man -l {page}.1: {result.stderr}")
    # Every command and option that mapeditor-tool --help lists has its place in the page.
    usage = run(os.path.join(prefix, "bin/mapeditor-tool"), "--help").stdout
    commands = set(re.findall(r"^(?:Usage:)?\s+mapeditor-tool (\w+)", usage, re.M))
    options = set(re.findall(r"--[a-z]+", usage))
    check({"info", "check", "render"} <= commands, f"mapeditor-tool --help lists {commands}")
    for command in commands:
        check(f".SS {command}\n" in pages["mapeditor-tool"], f"mapeditor-tool.1 has no section for {command}")
    for option in options:
        check(option.replace("-", "\\-") in pages["mapeditor-tool"], f"mapeditor-tool.1 does not mention {option}")
    for status in ["0", "1", "2", "3"]:
        check(f".TP\n.B {status}\n" in pages["mapeditor-tool"], f"mapeditor-tool.1 lists no exit status {status}")


def check_moved_tool(prefix, moved, work):
    # The first prefix is gone: nothing may lead back to it.
    shutil.move(prefix, moved)
    with open(os.path.join(work, "tiny.map"), "w") as f:
        f.write(TINY_MAP)
    empty = os.path.join(work, "no artwork")
    os.mkdir(empty)
    tool = os.path.join(moved, "bin/mapeditor-tool")
    tile = os.path.join(moved, ARTWORK, "terrain/3.png")
    cases = [
        # (what, arguments, status, text expected on standard error, done first)
        ("installed, no --assets", [tool, "render", "tiny.map", "a.png"], 0, "", None),
        ("installed, --assets overrides", [tool, "render", "tiny.map", "b.png", "--assets", empty], 3, empty, None),
        ("build folder, no --assets", [os.path.join(BUILD, "tool/mapeditor-tool"), "render", "tiny.map", "c.png"], 0,
         "", None),
        # Without one of its tiles the moved installation cannot draw: the
        # artwork came from there, not from the build.
        ("installed, a tile missing", [tool, "render", "tiny.map", "d.png"], 3, f"{moved}/{ARTWORK}:",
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


def check_versions(prefix):
    for program in ["mapeditor", "mapeditor-tool"]:
        result = run(os.path.join(prefix, "bin", program), "--version", env={})
        check(result.returncode == 0 and result.stdout == f"{program} {VERSION}\n" and result.stderr == "",
              f"{program} --version: exit {result.returncode}, {result.stdout!r}, {result.stderr!r}")


def launcher_environment(**extra):
    """The caller's environment without a display or the launcher's variables,
    and with the given ones."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("XDG_DATA_HOME", "HOME", "DISPLAY", "SDL_VIDEODRIVER", "CACA_DRIVER")}
    return dict(base, **extra)


def check_launcher_without_display(prefix, work):
    launcher = os.path.join(prefix, "bin/mapeditor")
    home = os.path.join(work, "home dir")
    os.mkdir(home)
    blocker = os.path.join(work, "a file")
    open(blocker, "w").close()
    default_folder = os.path.join(home, ".local/share/mapeditor/maps")
    # Were the editor started by mistake, the dummy driver keeps it off any screen.
    cases = [
        # (what, arguments, environment, status, text expected in the output)
        ("--help names the folder", ["--help"], {"HOME": home}, 0, default_folder),
        ("a relative XDG_DATA_HOME is ignored", ["--help"], {"HOME": home, "XDG_DATA_HOME": "rel"}, 0,
         default_folder),
        ("no HOME: the password database's home", ["--help"], {}, 0,
         os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".local/share/mapeditor/maps")),
        ("a map name", ["island.map"], {"HOME": home}, 2,
         "mapeditor: unknown argument 'island.map' (maps are loaded with L in the editor)\nTry 'mapeditor --help'.\n"),
        ("an unknown option", ["--recover-all", "x"], {"HOME": home}, 2, "mapeditor: unknown argument '--recover-all'"),
        ("the folder cannot be made", [], {"HOME": home, "XDG_DATA_HOME": os.path.join(blocker, "data")}, 1,
         f"mapeditor: cannot make the map folder {blocker}/data/mapeditor/maps: Not a directory"),
    ]
    for what, args, env, status, text in cases:
        result = run(launcher, *args, cwd=work, env=launcher_environment(SDL_VIDEODRIVER="dummy", **env), timeout=20)
        check(result.returncode == status, f"{what}: exit {result.returncode}, expected {status}")
        output = result.stdout if status == 0 else result.stderr
        check(text in output, f"{what}: {text!r} not in {output!r}")
        if status == 1:
            check(result.stdout == "" and result.stderr.count("\n") == 1, f"{what}: not one line: {result.stderr!r}")
        if status == 2:
            check(result.stdout == "" and "Usage:" not in result.stderr, f"{what}: {result.stderr!r}")
    check(not os.path.exists(os.path.join(home, ".local")), "a failed or --help start made the map folder")

    # A user the password database does not know, without HOME: nowhere to
    # keep the maps. Only root can start a process as such a user.
    if os.getuid() != 0:
        print("  (a user without a home folder: not tried, it needs root)")
        return
    for path in (work, prefix):
        os.chmod(path, 0o755)
    unknown = next(uid for uid in range(54321, 60000) if not any(p.pw_uid == uid for p in pwd.getpwall()))
    result = subprocess.run([launcher], cwd="/", env=launcher_environment(SDL_VIDEODRIVER="dummy"),
                            capture_output=True, text=True, timeout=20, user=unknown, group=unknown, extra_groups=[])
    check(result.returncode == 1 and result.stdout == "" and
          result.stderr == "mapeditor: cannot make the map folder: neither XDG_DATA_HOME nor HOME is set, and user "
                           f"{unknown} has no home folder in the password database\n", f"no home at all: {result}")


def check_no_display(prefix, work):
    """No DISPLAY and no SDL_VIDEODRIVER: the launcher says so, and the editor
    ends at once with status 1 and its one line, never drawing into the
    terminal as SDL's text-mode driver would."""
    home = os.path.join(work, "no display home")
    os.mkdir(home)
    result = run(os.path.join(prefix, "bin/mapeditor"), cwd=work, env=launcher_environment(HOME=home), timeout=20)
    check(result.returncode == 1, f"exit {result.returncode}, expected 1: {result.stdout!r} {result.stderr!r}")
    check(result.stdout == NO_DISPLAY, f"standard output {result.stdout[:200]!r}")
    check(result.stderr == "mapeditor: no graphical display (DISPLAY is not set): the editor needs one to open "
                           "its 800x600 screen\n", f"standard error {result.stderr!r}")


def check_map_folder_move(prefix, work):
    """Maps that an earlier version kept directly in .../mapeditor move into
    .../mapeditor/maps at the first start, with a note, and only then."""
    launcher = os.path.join(prefix, "bin/mapeditor")
    data = os.path.join(work, "data home")
    old = os.path.join(data, "mapeditor")
    folder = os.path.join(old, "maps")
    os.makedirs(os.path.join(old, "terrain"))
    files = {"island.map": TINY_MAP, "notes": "a map named without .map\n", "PColors.txt": "9 9 9\n" * 32}
    for name, text in files.items():
        with open(os.path.join(old, name), "w") as f:
            f.write(text)
    # The artwork an old --prefix ~/.local install put there, a link an old
    # launcher made, and a link of the user's own.
    shutil.copy(os.path.join(prefix, ARTWORK, "intro.png"), old)
    os.symlink(os.path.join(work, "gone prefix/share/mapeditor/GUI.png"), os.path.join(old, "GUI.png"))
    os.symlink("island.map", os.path.join(old, "linked.map"))
    env = launcher_environment(XDG_DATA_HOME=data, SDL_VIDEODRIVER="nosuchdriver")

    first = run(launcher, cwd=work, env=env, timeout=20)
    check(first.returncode == 1 and first.stdout.startswith("Unable to init SDL"),
          f"first start: exit {first.returncode}, {first.stdout!r}")
    check(first.stderr == f"mapeditor: the maps now live in {folder}; moved there from {old}: "
                          "PColors.txt island.map notes\n"
                          f"mapeditor: links of yours stay in {old}; move them into {folder} yourself to load "
                          "them: linked.map\n", f"the note: {first.stderr!r}")
    for name, text in files.items():
        with open(os.path.join(folder, name)) as f:
            check(not os.path.islink(f.name) and f.read() == text, f"{name} did not move whole")
    check(sorted(os.listdir(old)) == ["intro.png", "linked.map", "maps", "terrain"],
          f"left in the old folder: {sorted(os.listdir(old))}")
    for name in ["intro.png", "GUI.png", "terrain", "font"]:
        link = os.path.join(folder, name)
        check(os.path.islink(link) and os.path.realpath(link) == os.path.realpath(os.path.join(prefix, ARTWORK, name)),
              f"{name} in the map folder is not a link to the installed artwork")

    # Once: a file that turns up in the old folder later stays there, silently.
    with open(os.path.join(old, "later.map"), "w") as f:
        f.write(TINY_MAP)
    again = run(launcher, cwd=work, env=env, timeout=20)
    check(again.returncode == 1 and again.stderr == "", f"second start: exit {again.returncode}, {again.stderr!r}")
    check(os.path.exists(os.path.join(old, "later.map")) and not os.path.exists(os.path.join(folder, "later.map")),
          "the second start moved maps again")


def check_launcher_links(prefix, work):
    # The launcher of a copy of the tree whose editor is a stand-in that says
    # where it was started, so that the links are seen without a display.
    tree = os.path.join(work, "tree with a stand-in")
    os.makedirs(os.path.join(tree, "bin"))
    os.makedirs(os.path.join(tree, "libexec/mapeditor"))
    shutil.copy(os.path.join(prefix, "bin/mapeditor"), os.path.join(tree, "bin"))
    shutil.copytree(os.path.join(prefix, "share"), os.path.join(tree, "share"))
    stand_in = os.path.join(tree, "libexec/mapeditor/mapeditor")
    with open(stand_in, "w") as f:
        f.write('#!/bin/sh\necho "started in $PWD"\n')
    os.chmod(stand_in, 0o755)
    artwork = os.path.join(tree, ARTWORK)
    data = os.path.join(work, "links data")
    folder = os.path.join(data, "mapeditor/maps")
    os.makedirs(folder)
    own = os.path.join(work, "own artwork")
    os.mkdir(own)
    shutil.copy(os.path.join(artwork, "GUI.png"), own)
    # Only links into an earlier installation's artwork (or a build's) are
    # renewed; any other is the user's, whether its target is there or not
    # (a drive not mounted now, a folder since moved).
    starts = [{
        # link: (what it points at, what it must point at afterwards)
        "GUI.png": (os.path.join(own, "GUI.png"), os.path.join(own, "GUI.png")),  # the user's, to a file there
        "intro.png": (os.path.join(own, "intro.png"), os.path.join(own, "intro.png")),  # the user's, dangling
        "font": (os.path.join(work, "gone prefix/share/mapeditor/font"), os.path.join(artwork, "font")),
    }, {
        "posrect.png": ("/media/usbstick/art/posrect.png", "/media/usbstick/art/posrect.png"),
        "terrain": (os.path.join(work, "someone/terrain-pack"), os.path.join(work, "someone/terrain-pack")),
        "PColors.txt": (os.path.join(work, "gone prefix/share/mapeditor/artwork/PColors.txt"),
                        os.path.join(artwork, "PColors.txt")),
        "intro.png": (os.path.join(work, "gone build/assets/intro.png"), os.path.join(artwork, "intro.png")),
    }]
    env = launcher_environment(XDG_DATA_HOME=data, SDL_VIDEODRIVER="dummy")
    launcher = os.path.join(tree, "bin/mapeditor")
    for number, links in enumerate(starts):
        for name, (points_at, _) in links.items():
            if os.path.lexists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
            os.symlink(points_at, os.path.join(folder, name))
        started = run(launcher, cwd=work, env=env)
        check(started.returncode == 0 and started.stdout == f"started in {folder}\n", f"start {number + 1}: {started}")
        for name, (_, after) in links.items():
            check(os.readlink(os.path.join(folder, name)) == after,
                  f"start {number + 1}: {name} leads to {os.readlink(os.path.join(folder, name))}, not {after}")
        if number == 0:
            check(os.readlink(os.path.join(folder, "terrain")) == os.path.join(artwork, "terrain"),
                  "terrain was not linked")

    # A map folder the user may not write, its links right: it starts as it is.
    # Only root can give the folder to another user and start as that user.
    if os.getuid() != 0:
        print("  (a read-only map folder: not tried, it needs root)")
        return
    made = {name: os.lstat(os.path.join(folder, name)).st_ino for name in os.listdir(folder)}
    os.chown(folder, 65534, 65534)
    os.chmod(folder, 0o555)
    for path in (work, data):
        os.chmod(path, 0o755)
    read_only = subprocess.run([launcher], cwd="/", env=env, capture_output=True, text=True, timeout=60,
                               user=65534, group=65534, extra_groups=[])
    check(read_only.returncode == 0 and read_only.stdout == f"started in {folder}\n" and read_only.stderr == "",
          f"start in a read-only map folder: {read_only}")
    check({name: os.lstat(os.path.join(folder, name)).st_ino for name in os.listdir(folder)} == made,
          "links of the read-only folder were made anew")


def check_launcher_recover(prefix, work):
    """mapeditor --recover lists the copies of unsaved work newest first and
    brings one back into the map folder, never over a file already there."""
    launcher = os.path.join(prefix, "bin/mapeditor")
    home = os.path.join(work, "recover home")
    copies = os.path.join(home, "state", "mapeditor", "unsaved")
    maps = os.path.join(home, ".local/share/mapeditor/maps")
    env = launcher_environment(HOME=home, XDG_STATE_HOME=os.path.join(home, "state"))

    result = run(launcher, "--recover", env=env)
    check(result.returncode == 0 and result.stdout == f"No unsaved changes are kept (in {copies}).\n",
          f"nothing kept: exit {result.returncode}, {result.stdout!r} {result.stderr!r}")
    os.makedirs(copies)
    os.makedirs(maps, exist_ok=True)  # made by the launcher already
    kept = {  # name: (content, modified)
        "2026-12-13T10-42-05-island1.map": (TINY_MAP, 1765000000),
        "2026-12-14T09-00-00.map": ("64 64 32\n" + "0 0 0\n" * 2048, 1765100000),
        "2026-12-12T08-00-00-old.map": ("4 2\n", 1764000000),
        "notes.txt": ("not a copy", 1765200000),
    }
    for name, (text, modified) in kept.items():
        path = os.path.join(copies, name)
        with open(path, "w") as f:
            f.write(text)
        os.utime(path, (modified, modified))
    with open(os.path.join(maps, "island1.recovered.map"), "w") as f:
        f.write("mine")

    result = run(launcher, "--recover", env=env)
    lines = result.stdout.splitlines()
    check(result.returncode == 0 and len(lines) == 5, f"listing: exit {result.returncode}, {result.stdout!r}")
    check(lines[0] == f"Unsaved changes kept in {copies}, newest first:", f"heading {lines[0]!r}")
    for line, (number, name, content) in zip(lines[1:4], [
            (1, "(a new map)", "64x64, 32 players"),
            (2, "island1", "4x2, 2 players"),
            (3, "old", "(cannot be read: ")]):
        check(re.match(rf" +{number}  \d{{4}}-\d\d-\d\d \d\d:\d\d:\d\d  ", line) and content in line
              and line.endswith(name), f"copy {number}: {line!r}")

    cases = [
        # (what, arguments, status, output expected, file made in the map folder)
        ("copy 2, whose first name is taken", ["2"], 0, "island1.recovered2.map", "island1.recovered2.map"),
        ("copy 2 again", ["2"], 0, "island1.recovered3.map", "island1.recovered3.map"),
        ("a copy that is no map", ["3"], 1, "not a map the editor can load", None),
        ("no such copy", ["4"], 1, "there is no copy 4", None),
        ("a word", ["first"], 2, "--recover takes the number of a copy", None),
        ("two numbers", ["1", "2"], 2, "--recover takes at most one number", None),
    ]
    for what, args, status, text, made in cases:
        before = set(os.listdir(maps))
        result = run(launcher, "--recover", *args, env=env)
        output = result.stdout if status == 0 else result.stderr
        check(result.returncode == status and text in output,
              f"{what}: exit {result.returncode}, {result.stdout!r} {result.stderr!r}")
        new = set(os.listdir(maps)) - before
        check(new == ({made} if made else set()), f"{what}: made {new}")
        if made:
            with open(os.path.join(maps, made)) as f:
                check(f.read() == TINY_MAP, f"{what}: {made} is not the copy")
    with open(os.path.join(maps, "island1.recovered.map")) as f:
        check(f.read() == "mine", "the map already there was written over")


def uninstall(prefix, cwd):
    return run("/bin/sh", os.path.join(SOURCE, "scripts/uninstall.sh"), prefix, BUILD, cwd=cwd)


def folders_under(root):
    return {os.path.relpath(folder, root) for folder, _, _ in os.walk(root)} - {"."}


def check_uninstall(work):
    """scripts/uninstall.sh removes what each install wrote under its prefix
    and the folders it made, and nothing else: not a file the old
    "xargs rm -f < install_manifest.txt" reached by splitting a prefix with
    spaces, not a folder that was there before or that holds a file of the
    user's, not another prefix's install, even installed after it."""
    top = os.path.join(work, "uninstall case")
    kept_prefix = os.path.join(top, "my prefix")
    new_prefix = os.path.join(top, "new prefix")
    # Split at its spaces, the first path ends in "prefix/bin/mapeditor",
    # relative to the folder the uninstall runs in.
    decoy = os.path.join(top, "prefix/bin/mapeditor")
    os.makedirs(os.path.dirname(decoy))
    with open(decoy, "w") as f:
        f.write("not installed\n")
    before = {"share/applications/other.desktop": "[Desktop Entry]\n"}
    for name, text in before.items():
        os.makedirs(os.path.dirname(os.path.join(kept_prefix, name)), exist_ok=True)
        with open(os.path.join(kept_prefix, name), "w") as f:
            f.write(text)
    os.makedirs(os.path.join(kept_prefix, "share/icons/hicolor/48x48/apps"))
    folders_before = folders_under(kept_prefix)

    # The new prefix twice, the other between: each keeps its own record.
    for prefix in (new_prefix, kept_prefix, new_prefix):
        install(prefix)
    mine = os.path.join(kept_prefix, "libexec/mapeditor/notes.txt")
    with open(mine, "w") as f:
        f.write("mine\n")

    result = uninstall(new_prefix, top)
    check(result.returncode == 0, f"uninstall of {new_prefix}: {result.stdout}{result.stderr}")
    check(not os.path.exists(new_prefix), f"left under the new prefix: {sorted(files_under(new_prefix))}")

    result = uninstall(kept_prefix + "/", top)
    check(result.returncode == 0, f"uninstall of {kept_prefix}: {result.stdout}{result.stderr}")
    check(files_under(kept_prefix) == set(before) | {"libexec/mapeditor/notes.txt"},
          f"left under {kept_prefix}: {sorted(files_under(kept_prefix))}")
    check(folders_under(kept_prefix) == folders_before | {"libexec", "libexec/mapeditor"},
          f"folders left: {sorted(folders_under(kept_prefix) ^ folders_before)} differ")
    check(f"kept:\n  {kept_prefix}/libexec/mapeditor\n  {kept_prefix}/libexec\n" in result.stdout,
          f"the kept folders are not named: {result.stdout!r}")
    with open(decoy) as f:
        check(f.read() == "not installed\n", "the decoy changed")

    # Nothing recorded for a prefix any more, or ever: status 1, nothing removed.
    for prefix in (kept_prefix, os.path.join(top, "prefix")):
        result = uninstall(prefix, top)
        check(result.returncode == 1 and "nothing was installed under" in result.stderr,
              f"uninstall of {prefix} again: {result.returncode} {result.stderr!r}")
    check(os.path.exists(decoy) and os.path.exists(mine), "an uninstall without a record removed files")


def main():
    top = tempfile.mkdtemp(prefix="mapeditor install ")
    try:
        prefix = os.path.join(top, "pre fix")
        install(prefix)
        steps = [
            ("file_list", lambda: check_file_list(prefix)),
            ("desktop_entry_and_metadata", lambda: check_desktop_entry_and_metadata(prefix)),
            ("man_pages", lambda: check_man_pages(prefix)),
            ("versions", lambda: check_versions(prefix)),
            ("launcher_without_display", lambda: check_launcher_without_display(prefix, top)),
            ("no_display", lambda: check_no_display(prefix, top)),
            ("map_folder_move", lambda: check_map_folder_move(prefix, top)),
            ("launcher_links", lambda: check_launcher_links(prefix, top)),
            ("launcher_recover", lambda: check_launcher_recover(prefix, top)),
            ("uninstall", lambda: check_uninstall(top)),
            ("moved_tool", lambda: check_moved_tool(prefix, os.path.join(top, "moved prefix"), top)),
        ]
        run_tests(steps)
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
