#!/usr/bin/env python3
"""Checks that every member of the CAD stand-in was called in one shape only.

Usage: callShapes.py [--clear] FOLDER

FOLDER holds the shapes files the stand-in writes in every program of a
test run (VELARIX_STANDIN_SHAPES): one line per shape in which the program
called a member through IDispatch,

    <class> TAB <member> TAB <kind>(<argument>, ...)[ = <value>] TAB <verdict>

an argument being its variant type ("VT_ARRAY|VT_R8|VT_BYREF") or
"missing", the value that of a put, the verdict "ok", "undeclared" (the
member has no declaration, so nothing checked the call) or what of the
call is off the member's declaration (the stand-in refused it, or it passed
an argument by reference to a member that declares none).

A member is called in one shape when, over all files, it was called as one
kind (a property read and a property write are one kind: the property) and,
at each argument and at the value of a put, either always by value or
always by reference to one type; a left-out argument fits every shape. Any
other member is a finding, listed with its shapes; so is every shape off
the member's declaration, and every member called without a declaration.

One finding a block, then a line of counts. Exit code 0 without findings,
1 with findings, 2 when the folder cannot be read. A folder without a
shapes file is a selection of cases none of which called the stand-in: it
says so and exits 0.
--clear empties the folder (made when missing) and exits 0: the test run
does so before its cases.
"""
import argparse
import os
import sys

ENDING = ".shapes"
UNDECLARED = "undeclared"
PROPERTY_KINDS = ("get", "put", "putref")


class ShapesError(Exception):
    pass


class Shape:
    def __init__(self, text):
        self.text = text
        kind, _, rest = text.partition("(")
        self.kind = kind.strip()
        args, _, value = rest.rpartition(")")
        self.args = [a.strip() for a in args.split(",")] if args.strip() else []
        value = value.strip()
        self.value = value[1:].strip() if value.startswith("=") else None

    def family(self):
        """The kind of member a call of this kind needs."""
        return "property" if self.kind in PROPERTY_KINDS else self.kind


def form(argument):
    """What an argument says of the parameter: by value, by reference to a
    type, or nothing (left out)."""
    if argument == "missing":
        return None
    return argument if argument.endswith("|VT_BYREF") else "by value"


def readFolder(folder):
    """{(class, member): {shape text: {verdicts}}} and the number of files."""
    try:
        names = sorted(n for n in os.listdir(folder) if n.endswith(ENDING))
    except OSError as e:
        raise ShapesError("cannot read %s: %s" % (folder, e.strerror))
    members = {}
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) != 4:
                    continue  # a line a program ending in the middle of a write left
                cls, member, shape, verdict = parts
                members.setdefault((cls, member), {}).setdefault(shape, set()).add(verdict)
    return members, len(names)


def conflicts(shapes):
    """Why the shapes of one member are more than one shape (empty: one)."""
    parsed = [Shape(s) for s in shapes]
    reasons = []
    families = sorted({s.family() for s in parsed})
    if len(families) > 1:
        reasons.append("called as " + " and as ".join(families))
    for family in families:
        ofFamily = [s for s in parsed if s.family() == family]
        width = max(len(s.args) for s in ofFamily)
        for i in range(width):
            forms = {form(s.args[i]) for s in ofFamily if i < len(s.args)} - {None}
            if len(forms) > 1:
                reasons.append("argument %d %s" % (i + 1, " and ".join(sorted(forms))))
        values = {form(s.value) for s in ofFamily if s.value is not None} - {None}
        if len(values) > 1:
            reasons.append("value " + " and ".join(sorted(values)))
    return reasons


def findings(members):
    out = []
    for (cls, member), shapes in sorted(members.items()):
        reasons = conflicts(shapes)
        off = sorted((s, v) for s, vs in shapes.items() for v in vs if v not in ("ok", UNDECLARED))
        undeclared = any(UNDECLARED in vs for vs in shapes.values())
        if not reasons and not off and not undeclared:
            continue
        lines = []
        if undeclared:
            lines.append("%s.%s is called without a declaration" % (cls, member))
        if reasons:
            lines.append("%s.%s is called in more than one shape: %s" % (cls, member, "; ".join(reasons)))
        for shape, verdict in off:
            lines.append("%s.%s is called off its declaration as %s: %s" % (cls, member, shape, verdict))
        for shape in sorted(shapes):
            lines.append("    " + shape)
        out.append(lines)
    return out


def clear(folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(ENDING):
            os.remove(os.path.join(folder, name))


def main(argv):
    parser = argparse.ArgumentParser(prog=os.path.basename(argv[0]),
                                     description="Every member of the CAD stand-in called in one shape.")
    parser.add_argument("--clear", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args(argv[1:])
    if args.clear:
        clear(args.folder)
        return 0
    try:
        members, files = readFolder(args.folder)
    except ShapesError as e:
        print("callShapes: %s" % e)
        return 2
    if not files:
        print("callShapes: %s holds no %s file: no case of this selection called the stand-in" % (args.folder, ENDING))
        return 0
    found = findings(members)
    for lines in found:
        print("\n".join(lines))
    print("%d finding(s); %d members in %d files" % (len(found), len(members), files))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
