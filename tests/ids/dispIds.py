#!/usr/bin/env python3
"""Checks that product code calls no dispatch id that only the stand-in knows.

Usage: dispIds.py [--root FOLDER] [--table FILE] [FOLDER...]

The table (platform/include/solidedge/seDispIds.h below the root unless
--table names another file) declares one constant a line,
"inline constexpr DISPID Name = value;", inside nested namespaces. A
constant whose trailing comment begins with "stand-in's own" is an id the
CAD system does not give: the product reaches that member by name. The
FOLDERs (relative to the root; by default the product's top folders) hold
product code: every use of a marked constant there, through
solidedge::dispid:: or a namespace alias of it (or of one of its inner
namespaces), is a finding. Comments and string literals are not uses.

One finding a line, "path:line: stand-in id: text", then a line of counts.
Exit code 0 without findings, 1 with findings, 2 when the table cannot be
read or holds no constant.
"""
import argparse
import os
import re
import sys

TABLE = os.path.join("platform", "include", "solidedge", "seDispIds.h")
FOLDERS = ("runtime", "meta", "TeskCadComm", "TeskCadWin", "TeskCadXchg", "TeskCadSystem", "libs", "ifaces",
           "loader")
SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp")
ROOT_NAMESPACE = ("solidedge", "dispid")
MARK = "stand-in's own"

NAMESPACE_OPEN = re.compile(r"^\s*namespace\s+([A-Za-z_][\w:]*)\s*\{")
NAMESPACE_CLOSE = re.compile(r"^\s*\}")
CONSTANT = re.compile(r"^\s*inline\s+constexpr\s+DISPID\s+(\w+)\s*=\s*([^;]+);\s*(?://\s*(.*))?$")
ALIAS = re.compile(r"\bnamespace\s+(\w+)\s*=\s*(?:::)?\s*((?:\w+\s*::\s*)*\w+)\s*;")
QUALIFIED = re.compile(r"(?<![\w:])(?:::)?((?:\w+::)+\w+)\b")


class TableError(Exception):
    pass


class Constant:
    def __init__(self, path, value, line, standIn):
        self.path = path        # ("assemblyDocument", "CreateReference"), below solidedge::dispid
        self.value = value
        self.line = line
        self.standIn = standIn


def declarations(lines, constant):
    """(line number, names of the enclosing namespaces, match) of every line
    of a header that the constant pattern matches; namespaces are followed
    by their braces."""
    stack = []  # (names the namespace line opened, its brace depth)
    depth = 0
    for n, text in enumerate(lines, 1):
        code = text.split("//", 1)[0]
        m = NAMESPACE_OPEN.match(code)
        if m:
            depth += 1
            stack.append((tuple(m.group(1).split("::")), depth))
            depth += code.count("{") - 1 - code.count("}")
            continue
        m = constant.match(text)
        if m:
            yield n, tuple(name for opened, _ in stack for name in opened), m
            continue
        depth += code.count("{") - code.count("}")
        while stack and depth < stack[-1][1]:
            stack.pop()


def readTable(table):
    """The constants of the table by their path below solidedge::dispid."""
    try:
        with open(table, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError("cannot read %s: %s" % (table, e.strerror))
    constants = {}
    for n, names, m in declarations(lines, CONSTANT):
        if names[:len(ROOT_NAMESPACE)] == ROOT_NAMESPACE:
            path = names[len(ROOT_NAMESPACE):] + (m.group(1),)
            comment = (m.group(3) or "").strip()
            constants[path] = Constant(path, m.group(2).strip(), n, comment.startswith(MARK))
    if not constants:
        raise TableError("%s declares no dispatch id below %s" % (table, "::".join(ROOT_NAMESPACE)))
    return constants


def stripComments(text, keepLiterals=False):
    """The text with comments and string and character literals blanked
    (line breaks kept, so that line numbers stay); with keepLiterals only
    the comments."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            # A raw string has no escapes; the project writes none with a
            # delimiter, so R"( ... )" is enough.
            raw = i > 0 and text[i - 1] == "R" and c == '"' and text.startswith('"(', i)
            if raw:
                j = text.find(')"', i + 2)
                j = n if j < 0 else j + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                j = min(j + 1, n)
            out.append(text[i:j] if keepLiterals else c + "\n" * text.count("\n", i, j) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def prefixes(code):
    """The names under which the file reaches solidedge::dispid or one of its
    inner namespaces: name -> path below solidedge::dispid."""
    found = {"solidedge::dispid": ()}
    for m in ALIAS.finditer(code):
        target = tuple(part.strip() for part in m.group(2).split("::"))
        if target[:len(ROOT_NAMESPACE)] == ROOT_NAMESPACE:
            found[m.group(1)] = target[len(ROOT_NAMESPACE):]
    return found


def findings(path, constants):
    """(line, text) of every use of a stand-in id in one file."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            code = stripComments(f.read())
    except OSError as e:
        return [(0, "cannot read the file: %s" % e.strerror)]
    names = prefixes(code)
    out = []
    for m in QUALIFIED.finditer(code):
        parts = m.group(1).split("::")
        for cut in range(len(parts) - 1, 0, -1):
            prefix = "::".join(parts[:cut])
            if prefix in names:
                key = names[prefix] + tuple(parts[cut:])
                constant = constants.get(key)
                if constant and constant.standIn:
                    line = code.count("\n", 0, m.start()) + 1
                    out.append((line, "%s (%s) is the stand-in's own id (table line %d): call the member by name"
                                % (m.group(1), constant.value, constant.line)))
                break
    return out


def sources(root, folders):
    for folder in folders:
        top = os.path.join(root, folder)
        if os.path.isfile(top):
            yield top
            continue
        for here, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(here, name)


def relative(path, root):
    return os.path.relpath(path, root).replace(os.sep, "/")


def main(argv):
    parser = argparse.ArgumentParser(prog=os.path.basename(argv[0]),
                                     description="Product code calls no stand-in-only dispatch id.")
    parser.add_argument("--root", default=".")
    parser.add_argument("--table")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv[1:])
    root = os.path.abspath(args.root)
    table = args.table or os.path.join(root, TABLE)
    try:
        constants = readTable(table)
    except TableError as e:
        print("dispIds: %s" % e)
        return 2
    folders = args.folders or [f for f in FOLDERS if os.path.isdir(os.path.join(root, f))]
    missing = [f for f in folders if not os.path.exists(os.path.join(root, f))]
    if missing:
        print("dispIds: no folder %s below %s" % (", ".join(missing), root))
        return 2
    count = files = 0
    for path in sources(root, folders):
        files += 1
        for line, text in findings(path, constants):
            print("%s:%d: stand-in id: %s" % (relative(path, root), line, text))
            count += 1
    own = sum(1 for c in constants.values() if c.standIn)
    print("%d finding(s) in %d files; %d of %d ids are the stand-in's own" % (count, files, own, len(constants)))
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
