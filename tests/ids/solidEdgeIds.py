#!/usr/bin/env python3
"""Checks the interface and class ids of the CAD system that product code uses.

Usage: solidEdgeIds.py [--root FOLDER] [--header FILE]... [--published FILE] [FOLDER...]

The headers (platform/include/solidedge/seIds.h and seInterfaces.h below the
root unless --header names others) declare one id a line,
"inline constexpr GUID Name = {0x..., 0x..., 0x..., {0x.., ...}};", inside
namespaces. An id whose trailing comment begins with "stand-in's own" is one
the CAD system does not give. The published file (the test
tests/platform/SolidEdge/solidEdgeIdsTest.cpp unless --published names
another) holds each id against the value the CAD system gives it, one row
'{"text", namespace::Name, L"{...}"}' an id.

The FOLDERs (relative to the root; by default the product's top folders)
hold product code. A use of an id is its name (qualified by its namespaces
or by a namespace alias of them) or a GUID written out with its value.
Every use of an id the CAD system does not give is a finding, and so is
every use of an id that the published file does not hold: no id the product
uses goes unchecked. Comments and string literals are not uses.

One finding a line, "path:line: id: text", then a line of counts. Exit code
0 without findings, 1 with findings, 2 when a file cannot be read or holds
no id.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
from dispIds import ALIAS, FOLDERS, MARK, QUALIFIED, declarations, relative, sources, stripComments  # noqa: E402

HEADERS = (os.path.join("platform", "include", "solidedge", "seIds.h"),
           os.path.join("platform", "include", "solidedge", "seInterfaces.h"))
PUBLISHED = os.path.join("tests", "platform", "SolidEdge", "solidEdgeIdsTest.cpp")

HEX = r"0x([0-9A-Fa-f]+)"
GUID_VALUE = re.compile(r"\{\s*%s\s*,\s*%s\s*,\s*%s\s*,\s*\{\s*%s\s*\}\s*\}"
                        % (HEX, HEX, HEX, r"\s*,\s*".join([HEX] * 8)))
CONSTANT = re.compile(r"^\s*inline\s+constexpr\s+GUID\s+(\w+)\s*=\s*(\{.*\})\s*;\s*(?://\s*(.*))?$")
ROW = re.compile(r'\{\s*"[^"]*"\s*,\s*((?:\w+::)+\w+)\s*,\s*L"(\{[0-9A-Fa-f-]+\})"\s*\}')


class IdsError(Exception):
    pass


class Id:
    def __init__(self, path, value, where, standIn):
        self.path = path      # ("SolidEdgeGeometry", "IID_Face")
        self.value = value    # "{09FCA063-DFBF-11D0-A275-080036C5ED02}"
        self.where = where    # "seIds.h:112"
        self.standIn = standIn

    def name(self):
        return "::".join(self.path)


def guidText(match):
    """The registry form of a GUID written as an initializer."""
    parts = [int(g, 16) for g in match.groups()]
    tail = "".join("%02X" % p for p in parts[3:])
    return "{%08X-%04X-%04X-%s-%s}" % (parts[0], parts[1], parts[2], tail[:4], tail[4:])


def readHeader(header, ids):
    try:
        with open(header, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise IdsError("cannot read %s: %s" % (header, e.strerror))
    for n, names, m in declarations(lines, CONSTANT):
        value = GUID_VALUE.fullmatch(m.group(2).strip())
        if value:
            path = names + (m.group(1),)
            comment = (m.group(3) or "").strip()
            ids[path] = Id(path, guidText(value), "%s:%d" % (os.path.basename(header), n), comment.startswith(MARK))


def readIds(headers):
    ids = {}
    for header in headers:
        readHeader(header, ids)
    if not ids:
        raise IdsError("%s declare no id" % ", ".join(headers))
    return ids


def aliases(code):
    """Namespace aliases of the file: name -> the namespace path it stands for."""
    return {m.group(1): tuple(p.strip() for p in m.group(2).split("::")) for m in ALIAS.finditer(code)}


def resolve(qualified, names, ids):
    """The id a qualified name stands for, or None."""
    parts = tuple(qualified.split("::"))
    if parts in ids:
        return ids[parts]
    head = names.get(parts[0])
    if head and head + parts[1:] in ids:
        return ids[head + parts[1:]]
    return None


def readPublished(published, ids):
    """The paths of the ids the published file holds."""
    try:
        with open(published, encoding="utf-8") as f:
            code = stripComments(f.read(), keepLiterals=True)
    except OSError as e:
        raise IdsError("cannot read %s: %s" % (published, e.strerror))
    names = aliases(code)
    held = set()
    for m in ROW.finditer(code):
        found = resolve(m.group(1), names, ids)
        if found:
            held.add(found.path)
    if not held:
        raise IdsError("%s holds no row of a known id" % published)
    return held


def uses(code, ids, byValue, published):
    """(line, id, how) of every use of an id in the file's code."""
    names = aliases(code)
    out = []
    for m in QUALIFIED.finditer(code):
        found = resolve(m.group(1), names, ids)
        if found:
            out.append((code.count("\n", 0, m.start()) + 1, found, m.group(1)))
    for m in GUID_VALUE.finditer(code):
        value = guidText(m)
        candidates = byValue.get(value, [])
        if candidates:
            # A value that two ids share (an interface and the class of one
            # object) is a use of the one that stands best.
            best = sorted(candidates, key=lambda i: (i.standIn, i.path not in published))[0]
            out.append((code.count("\n", 0, m.start()) + 1, best, value))
    return out


def findings(path, ids, byValue, published):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            code = stripComments(f.read())
    except OSError as e:
        return [(0, "cannot read the file: %s" % e.strerror)]
    out = []
    for line, found, how in uses(code, ids, byValue, published):
        if found.standIn:
            out.append((line, "%s is the stand-in's own id %s (%s): the CAD system gives no such id"
                        % (how, found.name(), found.where)))
        elif found.path not in published:
            named = how if how == found.name() else "%s (%s)" % (how, found.name())
            out.append((line, "%s: no row of the published ids holds it" % named))
    return out


def main(argv):
    parser = argparse.ArgumentParser(prog=os.path.basename(argv[0]),
                                     description="The CAD system's ids that product code uses are published ones.")
    parser.add_argument("--root", default=".")
    parser.add_argument("--header", action="append")
    parser.add_argument("--published")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv[1:])
    root = os.path.abspath(args.root)
    headers = args.header or [os.path.join(root, h) for h in HEADERS]
    try:
        ids = readIds(headers)
        published = readPublished(args.published or os.path.join(root, PUBLISHED), ids)
    except IdsError as e:
        print("solidEdgeIds: %s" % e)
        return 2
    byValue = {}
    for found in ids.values():
        byValue.setdefault(found.value, []).append(found)
    folders = args.folders or [f for f in FOLDERS if os.path.isdir(os.path.join(root, f))]
    missing = [f for f in folders if not os.path.exists(os.path.join(root, f))]
    if missing:
        print("solidEdgeIds: no folder %s below %s" % (", ".join(missing), root))
        return 2
    count = files = 0
    for path in sources(root, folders):
        files += 1
        for line, text in findings(path, ids, byValue, published):
            print("%s:%d: id: %s" % (relative(path, root), line, text))
            count += 1
    own = sum(1 for i in ids.values() if i.standIn)
    print("%d finding(s) in %d files; %d of %d ids are the stand-in's own, %d published rows"
          % (count, files, own, len(ids), len(published)))
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
