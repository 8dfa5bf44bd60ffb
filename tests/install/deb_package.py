# SPDX-License-Identifier: MIT
"""The Debian package as "cpack -G DEB" makes it: its control fields, its
Depends from dpkg-shlibdeps, its files under /usr, its programs stripped and
linked to the shared libstdc++, lintian's verdict (no tag at all, pedantic
ones included, but those overridden with a reason), and mapeditor-tool and
the man pages working from the unpacked package.

Usage: deb_package.py CPACK BUILD_DIR VERSION
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import check, run_tests  # noqa: E402

CPACK, BUILD, VERSION = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
# A 4 x 2 map for 2 players with one raised, claimed landing site.
TINY_MAP = "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n"


def run(*args, cwd=None, env=None):
    return subprocess.run([str(a) for a in args], cwd=cwd, env=env, capture_output=True, text=True, timeout=120)


def make_package(out):
    result = run(CPACK, "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD)
    check(result.returncode == 0, f"cpack failed: {result.stdout}{result.stderr}")
    found = glob.glob(os.path.join(out, "mapeditor_*.deb"))
    check(len(found) == 1, f"cpack made {found}")
    return found[0]


def check_control(deb):
    fields = {}
    for name in ["Package", "Version", "Section", "Priority", "Maintainer", "Description", "Depends"]:
        fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
        check(fields[name], f"no {name} field")
    check(fields["Package"] == "mapeditor", f"Package: {fields['Package']}")
    check(fields["Version"] == VERSION, f"Version: {fields['Version']}, CMake has {VERSION}")
    check("\n" in fields["Description"], "the description has no text below its synopsis")
    depends = {re.match(r"[\w.+-]+", d.strip()).group(0): d.strip() for d in fields["Depends"].split(",")}
    # dpkg-shlibdeps names each library's package with the version it needs.
    for library in ["libc6", "libstdc++6", "libsdl1.2debian", "libsdl-image1.2", "libpng16-16"]:
        check(library in depends and "(>=" in depends[library], f"Depends: {fields['Depends']}")
    print(f"Depends: {fields['Depends']}")


def check_files(deb, root):
    listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
    paths = [line.split()[-1] for line in listing]
    check(all(p.startswith("./usr/") for p in paths), f"files outside /usr: {[p for p in paths if not p.startswith('./usr/')]}")
    for needed in ["./usr/bin/mapeditor", "./usr/bin/mapeditor-tool", "./usr/libexec/mapeditor/mapeditor",
                   "./usr/libexec/mapeditor/mapeditor-tool-drawing.so",
                   "./usr/share/mapeditor/artwork/intro.png", "./usr/share/man/man1/mapeditor.1.gz",
                   "./usr/share/man/man1/mapeditor-tool.1.gz", "./usr/share/applications/org.example.mapeditor.desktop",
                   "./usr/share/metainfo/org.example.mapeditor.metainfo.xml",
                   "./usr/share/icons/hicolor/48x48/apps/mapeditor.png", "./usr/share/doc/mapeditor/copyright"]:
        check(needed in paths, f"the package has no {needed}")
    # Unpacked anywhere, the stripped mapeditor-tool still finds the packaged artwork.
    check(run("dpkg-deb", "-x", deb, root).returncode == 0, "dpkg-deb -x failed")
    # The package's section and the menu entry's categories file it alike.
    section = run("dpkg-deb", "-f", deb, "Section").stdout.strip()
    with open(os.path.join(root, "usr/share/applications/org.example.mapeditor.desktop")) as f:
        categories = re.search(r"^Categories=(.*)$", f.read(), re.M).group(1).split(";")
    check({"utils": "Utility", "games": "Game", "graphics": "Graphics"}.get(section) == categories[0],
          f"Section {section} and Categories {categories} disagree")
    work = os.path.join(root, "..", "maps")
    os.mkdir(work)
    with open(os.path.join(work, "tiny.map"), "w") as f:
        f.write(TINY_MAP)
    result = run(os.path.join(root, "usr/bin/mapeditor-tool"), "render", "tiny.map", "tiny.png", cwd=work,
                 env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    check(result.returncode == 0 and os.path.getsize(os.path.join(work, "tiny.png")) > 0,
          f"mapeditor-tool from the package: {result.stderr}")
    for page in ["mapeditor", "mapeditor-tool"]:
        result = run("man", "--warnings", "-l", os.path.join(root, f"usr/share/man/man1/{page}.1.gz"),
                     env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
        check(result.returncode == 0 and not result.stderr and "SYNOPSIS" in result.stdout,
              f"man {page}: {result.stderr}")


def check_lintian(deb):
    """Not a tag at any level, pedantic ones included: those that are not
    ours to fix are overridden in the package, each with its reason."""
    result = run("lintian", "-I", "--pedantic", "--fail-on", "error,warning,info,pedantic", deb)
    check(result.returncode == 0 and not result.stdout.strip(), f"lintian: {result.stdout}{result.stderr}")
    result = run("lintian", "-I", "--pedantic", "--show-overrides", deb)
    overridden = [line for line in result.stdout.splitlines() if line.startswith("O: ")]
    check(overridden, f"no override was used: {result.stdout}")
    # lintian gives an override's reason as the comment lines above it: a
    # sentence of its own, no licence line run into it.
    for line in overridden:
        check("SPDX" not in line, f"an override's reason reads {line!r}")


def check_package_programs(root):
    """The package's ELF files are stripped, without the compiler's .comment,
    and link the shared libstdc++, so that its security updates reach them;
    the lintian overrides are the package's own file."""
    elf = []
    for folder, _, names in os.walk(os.path.join(root, "usr")):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    elf.append(path)
    check(len(elf) == 3, f"ELF files: {elf}")
    for path in elf:
        sections = run("readelf", "-S", "-W", path).stdout
        check(".comment" not in sections and ".symtab" not in sections, f"{path}: {sections}")
        needed = run("readelf", "-d", path).stdout
        check("libstdc++.so.6" in needed, f"{path} does not link the shared libstdc++: {needed}")
    check(os.path.isfile(os.path.join(root, "usr/share/lintian/overrides/mapeditor")), "no lintian overrides")


def main():
    top = tempfile.mkdtemp(prefix="mapeditor deb ")
    try:
        deb = make_package(os.path.join(top, "out"))
        steps = [("control", lambda: check_control(deb)),
                 ("files", lambda: check_files(deb, os.path.join(top, "root"))),
                 ("programs", lambda: check_package_programs(os.path.join(top, "root"))),
                 ("lintian", lambda: check_lintian(deb))]
        run_tests(steps)
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
