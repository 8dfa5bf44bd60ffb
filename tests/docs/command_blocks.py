# SPDX-License-Identifier: MIT
"""The command blocks of the README and both man pages, as a reader would
paste them: every block marked as runnable (`<!-- runnable -->` on the line
before a fenced block of the README, `.\\" runnable` before an `.nf` block of
a man page) runs in a temporary folder against the build, each document's
blocks in order in one folder, and must end with status 0; a file a block
writes under a name the source tree holds (a picture under docs/) must come
out the same byte for byte. No block at all, runnable or not, may use sudo
(a root shell may have none) or exit (it would close the reader's terminal).

The README's blocks see the build folder as build/ and the source tree's
folders; the man pages' blocks see the programs installed on the PATH, with
HOME in the temporary folder.

Usage: command_blocks.py SOURCE_DIR BUILD_DIR CMAKE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import check, run_tests  # noqa: E402

SOURCE, BUILD, CMAKE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
README = "README.md"
MAN_PAGES = ["packaging/mapeditor.1", "packaging/mapeditor-tool.1"]


def markdown_blocks(text):
    """(runnable, code, first line number) of every fenced block."""
    lines = text.split("\n")
    blocks, i = [], 0
    while i < len(lines):
        if lines[i].lstrip().startswith("```"):
            indent = len(lines[i]) - len(lines[i].lstrip())
            start = i
            i += 1
            body = []
            while i < len(lines) and not lines[i].lstrip().startswith("```"):
                body.append(lines[i][indent:])
                i += 1
            marked = start > 0 and lines[start - 1].strip() == "<!-- runnable -->"
            blocks.append((marked, "\n".join(body) + "\n", start + 1))
        i += 1
    return blocks


def unescape_roff(line):
    for escaped, plain in [("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""), ("\\e", "\\")]:
        line = line.replace(escaped, plain)
    return line


def man_blocks(text):
    """(runnable, code, first line number) of every .nf block; a runnable
    mark stands for the next one."""
    blocks, marked, body, start = [], False, None, 0
    for number, line in enumerate(text.split("\n"), 1):
        if line.strip() == '.\\" runnable':
            marked = True
        elif line.startswith(".nf"):
            body, start = [], number
        elif line.startswith(".fi") and body is not None:
            blocks.append((marked, "\n".join(body) + "\n", start))
            body, marked = None, False
        elif body is not None:
            body.append(unescape_roff(line))
    return blocks


def blocks_of(document):
    with open(os.path.join(SOURCE, document)) as f:
        text = f.read()
    return markdown_blocks(text) if document.endswith(".md") else man_blocks(text)


def check_no_sudo_or_exit():
    for document in [README] + MAN_PAGES:
        for _, code, line in blocks_of(document):
            commands = re.sub(r"(^|\s)#.*", "", code)  # what a comment says is no command
            found = re.search(r"\b(sudo|exit)\b", commands)
            check(not found, f"{document}:{line}: a command block uses {found and found.group(1)}")


def run_block(document, code, line, folder, env):
    result = subprocess.run(["bash", "-e", "-o", "pipefail"], input=code, cwd=folder, env=env,
                            capture_output=True, text=True, timeout=300)
    check(result.returncode == 0,
          f"{document}:{line}: exit {result.returncode}\n{code}{result.stdout[-500:]}{result.stderr[-500:]}")


def runnable(document):
    found = [(code, line) for marked, code, line in blocks_of(document) if marked]
    check(found, f"{document} marks no block as runnable")
    return found


def mirrored_folder(top):
    """A folder holding the source tree's folders, empty, and build/."""
    folder = os.path.join(top, "readme")
    for where, names, _ in os.walk(SOURCE):
        names[:] = [n for n in names if not n.startswith((".", "build", "workspace"))]
        os.makedirs(os.path.join(folder, os.path.relpath(where, SOURCE)), exist_ok=True)
    os.symlink(BUILD, os.path.join(folder, "build"))
    return folder


def critical_part(name, data):
    """A PNG's critical chunks only: ImageMagick stamps its pictures with the
    time they were made, which says nothing of what they show."""
    if not name.endswith(".png") or data[:8] != b"\x89PNG\r\n\x1a\n":
        return data
    at, kept = 8, bytearray()
    while at + 8 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 5].isupper():
            kept += data[at:at + 12 + length]
        at += 12 + length
    return bytes(kept)


# The README's figures of picture sizes, each as the README says it (the
# figures in MB as groups) and the pictures its blocks made that it is about.
SIZE_FIGURES = [
    (r"an 8192 x 8176 picture, ([\d.]+) MB for\s+the pangaea map below", ["pangaea.png"]),
    (r"the pangaea map's\s+picture below takes ([\d.]+) MB instead of ([\d.]+)", ["pangaea-small.png", "pangaea.png"]),
]


def check_size_figures(folder):
    with open(os.path.join(SOURCE, README)) as f:
        text = f.read()
    for pattern, pictures in SIZE_FIGURES:
        found = re.search(pattern, text)
        check(found, f"the README no longer says {pattern!r}")
        for stated, picture in zip(found.groups(), pictures):
            actual = os.path.getsize(os.path.join(folder, picture)) / 1e6
            check(abs(actual - float(stated)) <= 0.05 * actual,
                  f"the README gives {picture} as {stated} MB; the blocks made it {actual:.1f} MB")


def check_readme(top):
    folder = mirrored_folder(top)
    env = dict(os.environ, HOME=os.path.join(top, "home"))
    for code, line in runnable(README):
        run_block(README, code, line, folder, env)
    check_size_figures(folder)
    compared = 0
    for where, names, files in os.walk(folder):
        names[:] = [n for n in names if n != "build"]
        for name in files:
            relative = os.path.relpath(os.path.join(where, name), folder)
            original = os.path.join(SOURCE, relative)
            if os.path.exists(original):
                with open(original, "rb") as a, open(os.path.join(where, name), "rb") as b:
                    check(critical_part(name, a.read()) == critical_part(name, b.read()), f"{relative}, as the README's commands make it, differs from "
                                                f"the one in the source tree")
                compared += 1
    print(f"  {compared} files the README's commands made match the source tree's")


def check_man_pages(top):
    prefix = os.path.join(top, "prefix")
    result = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    check(result.returncode == 0, f"cmake --install: {result.stderr}")
    for page in MAN_PAGES:
        folder = os.path.join(top, os.path.basename(page))
        home = os.path.join(folder, "home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "DISPLAY")}
        env.update(HOME=home, PATH=os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", ""))
        for code, line in runnable(page):
            run_block(page, code, line, folder, env)


def man_entries(page):
    """{section: (synopsis, [tag line of each .TP entry])} of a man page, by
    its .SS and .SH headings: the synopsis is what comes before the
    section's first paragraph."""
    sections, name = {}, None
    lines = page.split("\n")
    for i, line in enumerate(lines):
        if line.startswith((".SS ", ".SH ")):
            name = line.split(" ", 1)[1].strip('"')
            sections[name] = ["", [], True]
        elif name is None:
            continue
        elif line.startswith((".PP", ".TP", ".IP")):
            sections[name][2] = False
            if line.startswith(".TP") and i + 1 < len(lines):
                sections[name][1].append(lines[i + 1])
        elif sections[name][2]:
            sections[name][0] += line + "\n"
    return {k: (synopsis, tags) for k, (synopsis, tags, _) in sections.items()}


def help_options(usage):
    """{command: (options of its usage, options it describes)} from
    mapeditor-tool --help: the usage lines come first, then each command's
    description with an indented line per option."""
    found, command, describing = {}, None, False
    for line in usage.split("\n"):
        used = re.match(r"(?:Usage:)?\s+mapeditor-tool (\w+)(.*)", line)
        heading = re.match(r"  ([a-z]+)(\s|$)", line)
        option = re.match(r"\s{12}(--[a-z]+(?:-[a-z]+)*)", line)
        if used and not describing:
            command = used.group(1)
            found.setdefault(command, (set(), set()))[0].update(re.findall(r"--[a-z]+(?:-[a-z]+)*", used.group(2)))
        elif heading:
            command, describing = heading.group(1), True
        elif option and describing and command in found:
            found[command][1].add(option.group(1))
        elif not describing and command and line.startswith(" " * 25):
            found[command][0].update(re.findall(r"--[a-z]+(?:-[a-z]+)*", line))  # a usage going on
    return found


def check_man_page_options():
    """Each option mapeditor-tool --help gives a command is in the command's
    synopsis in the man page and has an entry of its own (.TP) there, or
    under OPTIONS when the commands share it; --help and --version have
    theirs under OPTIONS."""
    usage = subprocess.run([os.path.join(BUILD, "tool/mapeditor-tool"), "--help"], capture_output=True,
                           text=True).stdout
    with open(os.path.join(SOURCE, "packaging/mapeditor-tool.1")) as f:
        sections = man_entries(f.read())
    shared = [tag for tag in sections["OPTIONS"][1]]
    commands = help_options(usage)
    check({"render", "balance", "heights", "tiled"} <= set(commands) and
          all(used <= described for used, described in commands.values()), f"--help read as {commands}")
    for command, (used, described) in commands.items():
        check(command in sections, f"mapeditor-tool.1 has no section for {command}")
        synopsis, tags = sections[command]
        for option in used | described:
            roff = option.replace("-", "\\-")
            check(roff in synopsis, f"mapeditor-tool.1: {option} is missing from the synopsis of {command}")
            check(any(tag.split()[1:2] == [roff] for tag in tags + shared),
                  f"mapeditor-tool.1: {option} of {command} has no entry of its own (.TP)")
    for option in ["\\-\\-help", "\\-\\-version"]:
        check(any(option in tag for tag in shared), f"mapeditor-tool.1: {option} has no entry under OPTIONS")


def check_test_time_stated():
    """The README's test command gives the time and disk that test.sh
    itself prints at its start."""
    with open(os.path.join(SOURCE, "scripts/test.sh")) as f:
        expected = re.search(r'^expected="([^"]+)"', f.read(), re.M)
    check(expected, "scripts/test.sh states no expected time (expected=...)")
    with open(os.path.join(SOURCE, README)) as f:
        top = f.read().split("\n## ", 1)[0]
    check("./scripts/test.sh" in top and " ".join(expected.group(1).split()) in " ".join(top.split()),
          f"the README's opening does not say what test.sh expects: {expected.group(1)}")


def main():
    top = tempfile.mkdtemp(prefix="mapeditor blocks ")
    try:
        run_tests([check_no_sudo_or_exit, check_man_page_options, check_test_time_stated,
                   ("readme", lambda: check_readme(top)),
                   ("man_pages", lambda: check_man_pages(top))])
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
