# SPDX-License-Identifier: MIT
"""Fails when a file includes a header from a layer it may not use, and when
layers.txt grants a layer the use of another that none of its files includes.

  layers_test.py SOURCE_DIR

The rule is layers.txt: each layer's folder may include its own headers and
those of the layers it uses, and SDL's only where it says so. A layer's tests
(tests/<layer>/) follow the same rule, with the shared fixtures of tests/
besides. The grants must be exactly the uses, so that the map says what the
code does and each library links only what it includes. Prints one line per
broken rule and a line per layer."""
import os
import re
import sys

SOURCE = sys.argv[1]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_layers():
    layers = {}
    with open(os.path.join(SOURCE, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            if not re.match(r"[a-z]", line):
                continue
            name, sdl, *uses = line.split()
            layers[name] = (sdl == "yes", set(uses))
    return layers


def sources(folder):
    for root, _, names in os.walk(os.path.join(SOURCE, folder)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(root, name)


def check_file(path, allowed, sdl, used=None):
    broken = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, header = match.groups()
            where = f"{os.path.relpath(path, SOURCE)}:{number}"
            if quote == "<":
                if re.match(r"SDL[_.]", header) and not sdl:
                    broken.append(f"{where}: includes <{header}>, but this layer uses no SDL")
                continue
            folder = header.split("/")[0]
            if used is not None:
                used.add(folder)
            if "/" not in header or folder not in allowed:
                broken.append(f'{where}: includes "{header}", which this layer may not use')
    return broken


def main():
    layers = read_layers()
    known = set(layers)
    broken, report = [], []
    for name, (sdl, uses) in layers.items():
        unknown = uses - known
        if unknown:
            broken.append(f"layers.txt: {name} uses {' '.join(sorted(unknown))}, which no line names")
        own = {name} | uses
        count = 0
        used = set()
        for path in sources(name):
            count += 1
            broken += check_file(path, own, sdl, used)
        for unused in sorted(uses - used - unknown):
            broken.append(f"layers.txt: {name} uses {unused}, but no file of {name}/ includes it")
        tests = 0
        for path in sources(os.path.join("tests", name)):
            tests += 1
            broken += check_file(path, own | {"tests"}, sdl)
        report.append(f"{name:9} {'SDL' if sdl else 'no SDL':7} uses {' '.join(sorted(uses)) or '-':40} "
                      f"{count:3} files, {tests:2} test files")
        if count == 0:
            broken.append(f"layers.txt: {name} has no source files")
    # Every folder with sources is a layer, or one of the places that may use them all.
    for entry in sorted(os.listdir(SOURCE)):
        if entry in known or entry in ("tests", "bench", "fuzz", "build") or entry.startswith((".", "build")):
            continue
        if os.path.isdir(os.path.join(SOURCE, entry)) and any(sources(entry)):
            broken.append(f"{entry}/: holds sources but is no layer of layers.txt")
    print("\n".join(report))
    for line in broken:
        print("FAIL " + line)
    print(f"{len(broken)} broken rules")
    sys.exit(1 if broken else 0)


main()
