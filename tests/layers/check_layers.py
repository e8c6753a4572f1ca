#!/usr/bin/env python3
"""Fails when a layer of the program includes a higher one, or a room of app/ a room it does
not build on, when a part that must build without Qt reaches a Qt header, directly or through
the headers it includes, or when a layer defines a member of a class that another layer
declares (which no include shows).

usage: check_layers.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

# The folders each layer may include. Arrows point one way: app, display, model, platform;
# tides beside model; res is plain data.
ALLOWED = {
    "platform": {"platform"},
    "model": {"model", "platform"},
    "tides": {"tides", "platform"},
    "res": {"res"},
    "display": {"display", "model", "platform", "res"},
    "app": {"app", "display", "model", "tides", "platform", "res"},
}
# The rooms of app/ and the rooms each may include: the shared core under the command line
# and under the dialogs, the window over all three (it starts from the command line's
# library); the picture library over the command line; the importer on its own; the location
# library over the dialogs' location source.
ROOMS = {
    "core": {"core"},
    "cli": {"core", "cli"},
    "picture": {"core", "cli", "picture"},
    "dialogs": {"core", "dialogs"},
    "window": {"core", "cli", "dialogs", "window"},
    "import": {"import"},
    "location": {"dialogs", "location"},
}
# Whole layers that build without Qt, and the platform headers they build on.
QT_FREE_LAYERS = {"model", "res", "tides"}
QT_FREE_FILES = {"platform/ctime.h", "platform/gdi.h", "platform/wintypes.h", "platform/utf8.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
QT_HEADER = re.compile(r"^(Q[A-Z]\w*|Qt\w*|qt\w*)(/|$)")
# A class or struct with a body, and a member defined outside it: "Class::Name(" on a line
# that starts at the margin and does not end as a declaration.
CLASS = re.compile(r"^\s*(?:class|struct)\s+(\w+)\b[^;]*$", re.MULTILINE)
MEMBER_DEFINITION = re.compile(r"^[A-Za-z_~][^;{}()]*?\b(\w+)::(~?\w+)\s*\(", re.MULTILINE)


def includes(root, path):
    """The project files and the Qt headers that `path` includes itself."""
    files, qt = [], []
    for bracket, name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        if bracket == "<":
            if QT_HEADER.match(name):
                qt.append(name)
            continue
        for candidate in (path.parent / name, root / name):
            if candidate.is_file():
                files.append(candidate.resolve())
                break
    return files, qt


def layer_of(root, path):
    return path.relative_to(root).as_posix().split("/")[0]


def room_of(name):
    """The folder of app/ that holds a file, or None for a file outside those folders."""
    parts = name.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "app" else None


def misplaced_definitions(root, sources):
    """Members defined in one layer of a class declared in another."""
    declared = {}
    for source in sources:
        if source.suffix == ".h":
            for name in CLASS.findall(source.read_text(encoding="utf-8", errors="replace")):
                declared.setdefault(name, source)
    problems = []
    for source in sources:
        if source.suffix != ".cpp":
            continue
        text = source.read_text(encoding="utf-8", errors="replace")
        for owner, member in MEMBER_DEFINITION.findall(text):
            header = declared.get(owner)
            if header and layer_of(root, header) != layer_of(root, source):
                problems.append(f"{source.relative_to(root).as_posix()} defines {owner}::{member}, "
                                f"which {header.relative_to(root).as_posix()} declares: a layer "
                                f"defines only what it declares")
    return problems


def main():
    root = Path(sys.argv[1]).resolve()
    # Every folder of a layer, its rooms included.
    sources = sorted(
        p for layer in ALLOWED for p in (root / layer).rglob("*") if p.suffix in (".h", ".cpp")
    )
    problems = misplaced_definitions(root, sources)
    for source in sources:
        name = source.relative_to(root).as_posix()
        layer = name.split("/")[0]
        if room_of(name) and room_of(name) not in ROOMS:
            problems.append(f"{name} is in app/{room_of(name)}/, which is no room of app/: "
                            f"give the room its place among the others")
        files, _ = includes(root, source)
        for included in files:
            target_name = included.relative_to(root).as_posix()
            target = target_name.split("/")[0]
            if target in ALLOWED and target not in ALLOWED[layer]:
                problems.append(f"{name} includes {target_name}: "
                                f"{layer}/ must not use {target}/")
            room, target_room = room_of(name), room_of(target_name)
            if room in ROOMS and target_room and target_room not in ROOMS[room]:
                problems.append(f"{name} includes {target_name}: "
                                f"app/{room}/ must not use app/{target_room}/")
        if layer not in QT_FREE_LAYERS and name not in QT_FREE_FILES:
            continue
        # Every header reached, with the first way it was reached.
        seen, queue = {source: None}, [source]
        while queue:
            current = queue.pop(0)
            files, qt = includes(root, current)
            for header in qt:
                via = "" if current == source else f" through {current.relative_to(root).as_posix()}"
                problems.append(f"{name} reaches <{header}>{via}: it must build without Qt")
            for included in files:
                if included not in seen:
                    seen[included] = current
                    queue.append(included)
    for problem in problems:
        print(problem)
    print(f"{len(sources)} files checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
