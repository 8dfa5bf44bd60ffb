# SPDX-License-Identifier: MIT
"""The licence convention: every file of code or installed text names its
licence in an SPDX line among its first five lines, in the file's own
comment form: C++ and headers, CMake, Python, JavaScript and shell (scripts without an
extension by their #! line), the launcher template, the man pages, the
desktop entry and the AppStream metadata. Files that cannot hold a comment
(maps, pictures, fuzz seeds, the changelog) are covered by LICENSE and by
packaging/copyright, which names the licence of every file.

Usage: licence_lines.py SOURCE_DIR
"""
import os
import subprocess
import sys

LINE = "SPDX-License-Identifier: MIT"
SUFFIXES = (".cpp", ".h", ".py", ".js", ".sh", ".cmake", ".in", ".1", ".desktop", ".metainfo.xml")
NAMES = ("CMakeLists.txt",)


def source_files(top):
    listed = subprocess.run(["git", "-C", top, "ls-files", "-co", "--exclude-standard"], capture_output=True,
                            text=True)
    if listed.returncode == 0:
        return [name for name in listed.stdout.splitlines() if os.path.isfile(os.path.join(top, name))]
    found = []
    for where, folders, names in os.walk(top):
        folders[:] = [f for f in folders if not f.startswith((".", "build", "workspace"))]
        found += [os.path.relpath(os.path.join(where, n), top) for n in names]
    return found


def wants_line(top, name):
    if name.endswith(SUFFIXES) or os.path.basename(name) in NAMES:
        return True
    with open(os.path.join(top, name), "rb") as f:
        return f.read(2) == b"#!"


def main():
    top = sys.argv[1]
    missing = []
    checked = 0
    for name in sorted(source_files(top)):
        if not wants_line(top, name):
            continue
        checked += 1
        with open(os.path.join(top, name), errors="replace") as f:
            head = [f.readline() for _ in range(5)]
        if not any(LINE in line for line in head):
            missing.append(name)
    for name in missing:
        print(f"FAIL {name}: no '{LINE}' line among its first five lines")
    print(f"{checked - len(missing)} of {checked} files name their licence")
    sys.exit(1 if missing or checked == 0 else 0)


if __name__ == "__main__":
    main()
