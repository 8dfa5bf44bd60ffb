# SPDX-License-Identifier: MIT
"""packaging/copyright read as Debian reads it: every Files: pattern is
matched against the source tree's paths (`*` also across `/`, `?` one
character; the last paragraph that matches a file wins), so a pattern that
matches nothing records no file. Every licence a paragraph names has its
text in a License paragraph of its own, and the holder of the project's own
files is the one the AppStream metadata names as the developer.

Usage: copyright_records.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import check, run_tests  # noqa: E402

SOURCE = os.path.abspath(sys.argv[1])


def paragraphs():
    with open(os.path.join(SOURCE, "packaging/copyright"), encoding="utf-8") as f:
        text = f.read()
    found = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        found.append(fields)
    return found


def source_paths():
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files"], capture_output=True, text=True)
    check(listed.returncode == 0, f"git ls-files: {listed.stderr}")
    return listed.stdout.splitlines()


def pattern_regex(pattern):
    return re.compile("".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern) + r"\Z")


def check_patterns_match():
    paths = source_paths()
    for fields in paragraphs():
        for pattern in fields.get("Files", "").split():
            regex = pattern_regex(pattern)
            check(any(regex.match(p) for p in paths), f"Files: {pattern} matches no path of the source tree")


def check_licences_have_texts():
    found = paragraphs()
    texts = {f["License"].split("\n")[0] for f in found if "Files" not in f and "License" in f
             and "\n" in f["License"]}
    for fields in found:
        if "Files" in fields:
            for name in re.split(r"\s+(?:and|or)\s+", fields["License"].split("\n")[0]):
                check(name in texts, f"Files: {fields['Files']}: no License paragraph gives the text of {name}")


def check_developer_is_holder():
    holder = next(f for f in paragraphs() if f.get("Files") == "*")["Copyright"]
    name = re.sub(r"^\d[\d, -]*\s+", "", holder.split("\n")[0])
    name = re.sub(r"\s*<[^>]*>$", "", name)
    with open(os.path.join(SOURCE, "packaging/org.example.mapeditor.metainfo.xml"), encoding="utf-8") as f:
        developer = re.search(r"<developer_name>([^<]*)</developer_name>", f.read())
    check(developer and developer.group(1) == name,
          f"the metadata's developer {developer and developer.group(1)!r} is not the copyright holder {name!r}")


if __name__ == "__main__":
    run_tests([check_patterns_match, check_licences_have_texts, check_developer_is_holder])
