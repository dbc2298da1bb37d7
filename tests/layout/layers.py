#!/usr/bin/env python3
"""Checks the includes of product code against the table of layers.

Usage: layers.py [--root FOLDER] [--readme FILE] [FOLDER...]

The libraries, the folders each consists of and the libraries each may use
are read from the table of the section "Layers" of docs/layers.md below the
root, or of the file --readme names. "May use" is transitive. The
FOLDERs (relative to the root; by default every top folder the table names)
hold the product code: every #include of it is resolved to a file the way
the build finds it and checked (a name in <> that names no file of the
project is the compiler's or the system's and left alone). Headers below
platform/include (the outside interfaces) may be included by every
library; no other file below platform/ may be.

One finding a line, "path:line: kind: text", then a line of counts. Kinds:
  table          the table itself is wrong (unknown name, cycle, ...)
  unresolved     the include names no file
  ambiguous      a bare name that two or more headers carry
  layer          a header of a library the including library may not use
  platform       a file below platform/ other than platform/include
  outside        a file outside the product folders and platform/
  unowned        a file of product code that no library of the table holds
  cycle          files that include each other in a circle (each circle once)
  library-cycle  libraries that include each other in a circle
Exit code 0 without findings, 1 with findings, 2 when the table or a
folder cannot be read.
"""
import argparse
import fnmatch
import os
import re
import sys
from collections import defaultdict

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".rc")
PLATFORM = "platform"
INTERFACES = "platform/include"
# The file of the table, relative to the root, unless --readme names another.
TABLE_FILE = "docs/layers.md"
KINDS = ("table", "unresolved", "ambiguous", "layer", "platform", "outside", "unowned", "cycle",
         "library-cycle")
# More circles than this among the same files are summed up in one finding.
CYCLE_LIMIT = 200

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"\n]+)"|<([^>\n]+)>)')
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
NONE_CELL = ("", "-", "\u2014", "none")


class TableError(Exception):
    pass


class Library:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.folders = []   # folders whose files (and subfolders') belong here
        self.patterns = []  # (folder, file name pattern) for files of one folder
        self.uses = []


def splitCell(cell):
    items = []
    for item in cell.replace("`", "").split(","):
        item = item.strip()
        if item.lower() not in NONE_CELL:
            items.append(item)
    return items


def readTable(readme, root):
    """The libraries of the file's "Layers" table and the table's own
    findings. Raises TableError when there is no such table."""
    try:
        with open(readme, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError("cannot read %s: %s" % (readme, e.strerror))
    start = level = None
    for n, text in enumerate(lines):
        m = HEADING.match(text)
        if m and m.group(2).strip().lower() == "layers":
            start, level = n + 1, len(m.group(1))
            break
    if start is None:
        raise TableError("%s has no section \"Layers\"" % readme)
    rows = []
    header = None
    separator = None
    for n in range(start, len(lines)):
        text = lines[n].strip()
        m = HEADING.match(text)
        if m and len(m.group(1)) <= level:
            break
        if text.startswith("|"):
            cells = [c.strip() for c in text.strip("|").split("|")]
            if header is None:
                header = [c.lower() for c in cells]
                if header != ["library", "folders", "may use"]:
                    raise TableError("%s:%d: the table's columns must be | library | folders | may use |"
                                     % (readme, n + 1))
                separator = n + 1
            elif n != separator:
                rows.append((n + 1, cells))
        elif header is not None:
            break
    if header is None:
        raise TableError("the section \"Layers\" of %s has no table" % readme)

    findings = []
    where = relative(readme, root)

    def bad(line, text):
        findings.append((where, line, "table", text))

    libraries = {}
    claimed = {}
    for line, cells in rows:
        if len(cells) != 3 or not cells[0].strip("` "):
            bad(line, "a row needs a library, its folders and what it may use")
            continue
        name = cells[0].strip("` ")
        if name in libraries:
            bad(line, "library %s is named twice" % name)
            continue
        library = libraries[name] = Library(name, line)
        library.uses = splitCell(cells[2])
        for entry in splitCell(cells[1]):
            entry = entry.strip("/")
            folder, leaf = os.path.split(entry)
            if any(c in leaf for c in "*?[") or os.path.isfile(os.path.join(root, entry)):
                if not os.path.isdir(os.path.join(root, folder)):
                    bad(line, "no folder %s" % folder)
                elif not fnmatch.filter(os.listdir(os.path.join(root, folder)), leaf):
                    bad(line, "no file matches %s" % entry)
                key = (folder, leaf)
                library.patterns.append(key)
            else:
                if not os.path.isdir(os.path.join(root, entry)):
                    bad(line, "no folder %s" % entry)
                key = (entry, None)
                library.folders.append(entry)
            if key in claimed:
                bad(line, "%s belongs to %s already" % (entry, claimed[key]))
            claimed.setdefault(key, name)
    for library in libraries.values():
        for used in library.uses:
            if used not in libraries:
                bad(library.line, "%s may use %s, which is no library of the table" % (library.name, used))
            elif used == library.name:
                bad(library.line, "%s names itself among what it may use" % library.name)
    graph = {name: sorted(u for u in lib.uses if u in libraries and u != name)
             for name, lib in libraries.items()}
    for chain in cycles(graph):
        bad(libraries[chain[0]].line, "\"may use\" goes round in a circle: " + " -> ".join(chain))
    return libraries, findings


def closures(libraries):
    """For each library every library it may use, directly or through others."""
    result = {}

    def reach(name, seen):
        if name in result:
            return result[name]
        if name in seen:
            return set()
        seen.add(name)
        found = set()
        for used in libraries[name].uses:
            if used in libraries and used != name:
                found.add(used)
                found |= reach(used, seen)
        seen.discard(name)
        result[name] = found
        return found

    for name in libraries:
        reach(name, set())
    return result


def owners(libraries):
    """A function from a file (relative to the root) to its library's name:
    a file pattern of its own folder wins over folders, a deeper folder over
    the folders above it."""
    byFolder = {}
    byPattern = defaultdict(list)
    for library in libraries.values():
        for folder in library.folders:
            byFolder[folder] = library.name
        for folder, pattern in library.patterns:
            byPattern[folder].append((pattern, library.name))

    def owner(path):
        folder, name = os.path.split(path)
        for pattern, library in byPattern.get(folder, ()):
            if fnmatch.fnmatchcase(name, pattern):
                return library
        while folder:
            if folder in byFolder:
                return byFolder[folder]
            folder = os.path.dirname(folder)
        return None

    return owner


def relative(path, root):
    return os.path.relpath(path, root).replace(os.sep, "/")


def walk(root, folder):
    top = os.path.join(root, folder)
    for here, folders, files in os.walk(top):
        folders.sort()
        for name in sorted(files):
            yield relative(os.path.join(here, name), root)


def readIncludes(path):
    """(line, included name, whether in <>) of every #include outside block
    comments."""
    found = []
    inComment = False
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for n, text in enumerate(f, 1):
            if inComment:
                end = text.find("*/")
                if end < 0:
                    continue
                text = text[end + 2:]
                inComment = False
            m = INCLUDE.match(text)
            if m:
                found.append((n, (m.group(1) or m.group(2)).strip(), m.group(1) is None))
                continue
            # A block comment opened on this line (outside a string) and not closed.
            code = re.sub(r'"(\\.|[^"\\])*"', '""', text.split("//", 1)[0])
            while "/*" in code:
                code = code[code.index("/*") + 2:]
                if "*/" not in code:
                    inComment = True
                    break
                code = code[code.index("*/") + 2:]
    return found


class Resolver:
    """Finds the file an include names, as the build's include directories
    do: beside the including file, then below the library folders, the
    folders above them and platform/include, then a bare name anywhere in
    product code or platform/include, and last among the platform stand-ins."""

    def __init__(self, root, productFiles, libraries):
        self.root = root
        self.files = set(productFiles)
        platformFiles = list(walk(root, PLATFORM)) if os.path.isdir(os.path.join(root, PLATFORM)) else []
        self.files.update(platformFiles)
        self.byName = defaultdict(list)
        self.standInsByName = defaultdict(list)
        for path in productFiles:
            self.byName[os.path.basename(path)].append(path)
        for path in platformFiles:
            if path.startswith(INTERFACES + "/"):
                self.byName[os.path.basename(path)].append(path)
            else:
                self.standInsByName[os.path.basename(path)].append(path)
        roots = set()
        for library in libraries.values():
            for folder in library.folders + [f for f, _ in library.patterns]:
                while folder:
                    roots.add(folder)
                    folder = os.path.dirname(folder)
        self.roots = sorted(roots) + [INTERFACES]
        # A stand-in's header is found below any folder of platform/ (its
        # test switches are included as "standin/..." from the folder above).
        standInRoots = {PLATFORM}
        for path in platformFiles:
            folder = os.path.dirname(path)
            while folder and folder not in standInRoots:
                standInRoots.add(folder)
                folder = os.path.dirname(folder)
        self.standInRoots = sorted(standInRoots)

    def exists(self, path):
        return path in self.files or os.path.isfile(os.path.join(self.root, path))

    def resolve(self, including, name, angled=False):
        """(file, None), (None, candidates) when ambiguous, (None, []) when
        none. A name in <> is not looked for beside the including file."""
        name = name.replace("\\", "/")
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
        if not angled and self.exists(beside):
            return beside, None
        if "/" in name:
            for roots in (self.roots, self.standInRoots):
                found = sorted({os.path.normpath(os.path.join(r, name)).replace(os.sep, "/") for r in roots}
                               & self.files)
                if len(found) == 1:
                    return found[0], None
                if found:
                    return None, found
            return None, []
        for index in (self.byName, self.standInsByName):
            found = index.get(name, [])
            if len(found) == 1:
                return found[0], None
            if found:
                return None, sorted(found)
        return None, []


def strongComponents(graph):
    """The strongly connected components (of two or more nodes, or one with
    an edge to itself) of a graph {node: [successors]}."""
    index = {}
    low = {}
    stack = []
    onStack = set()
    components = []
    counter = [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(graph.get(start, ())))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        onStack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    onStack.add(nxt)
                    work.append((nxt, iter(graph.get(nxt, ()))))
                    advanced = True
                    break
                if nxt in onStack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    onStack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph.get(node, ()):
                    components.append(sorted(component))
    return sorted(components)


def cycles(graph, limit=None, overflow=None):
    """Every elementary circle of the graph once, as a chain that starts and
    ends with its smallest node. Past `limit` circles in one component the
    component is handed to `overflow` instead."""
    chains = []
    for component in strongComponents(graph):
        members = set(component)
        order = {node: i for i, node in enumerate(component)}
        found = []
        try:
            for i, start in enumerate(component):
                found.extend(circuitsFrom(start, i, order, members, graph, limit, len(found)))
        except OverflowError:
            overflow(component, limit)
            continue
        chains.extend(found)
    return sorted(chains)


def circuitsFrom(start, first, order, members, graph, limit, already):
    """The circles through `start` over nodes that come after it (Johnson's
    search with blocked nodes)."""
    found = []
    blocked = set()
    blockedBy = defaultdict(set)
    path = [start]

    def allowed(node):
        return node in members and order[node] >= first

    def unblock(node):
        todo = [node]
        while todo:
            n = todo.pop()
            if n in blocked:
                blocked.discard(n)
                todo.extend(blockedBy.pop(n, ()))

    def circuit(node):
        closed = False
        blocked.add(node)
        for nxt in graph.get(node, ()):
            if not allowed(nxt):
                continue
            if nxt == start:
                found.append(path + [start])
                if limit is not None and already + len(found) > limit:
                    raise OverflowError
                closed = True
            elif nxt not in blocked:
                path.append(nxt)
                if circuit(nxt):
                    closed = True
                path.pop()
        if closed:
            unblock(node)
        else:
            for nxt in graph.get(node, ()):
                if allowed(nxt):
                    blockedBy[nxt].add(node)
        return closed

    circuit(start)
    return found


def check(root, readme, folders):
    """(findings, counts of what was read). Findings are (path, line, kind, text)."""
    libraries, findings = readTable(readme, root)
    may = closures(libraries)
    ownerOf = owners(libraries)
    productFiles = []
    for folder in folders:
        productFiles.extend(walk(root, folder))
    productSet = set(productFiles)
    resolver = Resolver(root, productFiles, libraries)
    sources = [p for p in productFiles if p.endswith(SOURCE_ENDINGS)]

    fileEdges = defaultdict(dict)      # file -> {included file: line}
    libraryEdges = defaultdict(dict)   # library -> {used library: (file, line)}
    includes = 0
    for path in sources:
        library = ownerOf(path)
        if library is None:
            findings.append((path, 1, "unowned", "belongs to no library of the table in %s"
                             % relative(readme, root)))
        for line, name, angled in readIncludes(os.path.join(root, path)):
            target, candidates = resolver.resolve(path, name, angled)
            if angled and target is None and not candidates:
                continue  # a header of the compiler or the system
            includes += 1
            spelled = ("<%s>" if angled else "\"%s\"") % name
            if target is None:
                if candidates:
                    findings.append((path, line, "ambiguous", "%s matches %d headers: %s"
                                     % (spelled, len(candidates), ", ".join(candidates))))
                else:
                    findings.append((path, line, "unresolved", "%s names no file" % spelled))
                continue
            if target not in productSet:
                if target.startswith(INTERFACES + "/"):
                    continue
                if target.startswith(PLATFORM + "/"):
                    findings.append((path, line, "platform", "%s is the stand-in %s; product code "
                                     "includes only the headers of %s" % (spelled, target, INTERFACES)))
                else:
                    findings.append((path, line, "outside", "%s is %s, outside the product code"
                                     % (spelled, target)))
                continue
            if target != path:
                fileEdges[path].setdefault(target, line)
            used = ownerOf(target)
            if library is None or used is None or used == library:
                continue
            libraryEdges[library].setdefault(used, (path, line))
            if used not in may[library]:
                direction = "upward" if library in may[used] else "sideways"
                findings.append((path, line, "layer", "%s may not use %s (%s): %s is %s"
                                 % (library, used, direction, spelled, target)))

    def tooMany(what):
        def overflow(component, limit):
            members = set(component)
            if what == "cycle":
                path = component[0]
                line = min(n for t, n in fileEdges[path].items() if t in members)
                noun = "files"
            else:
                path, line = min(w for u, w in libraryEdges[component[0]].items() if u in members)
                noun = "libraries"
            findings.append((path, line, what, "more than %d circles among %d %s: %s"
                             % (limit, len(component), noun, ", ".join(component))))
        return overflow

    fileGraph = {f: sorted(t) for f, t in fileEdges.items()}
    for chain in cycles(fileGraph, CYCLE_LIMIT, tooMany("cycle")):
        findings.append((chain[0], fileEdges[chain[0]][chain[1]], "cycle",
                         "include cycle: " + " -> ".join(chain)))
    libraryGraph = {l: sorted(u) for l, u in libraryEdges.items()}
    for chain in cycles(libraryGraph, CYCLE_LIMIT, tooMany("library-cycle")):
        witnesses = [libraryEdges[a][b] for a, b in zip(chain, chain[1:])]
        findings.append((witnesses[0][0], witnesses[0][1], "library-cycle",
                         "library cycle: %s (%s)" % (" -> ".join(chain), "; ".join(
                             "%s -> %s at %s:%d" % (a, b, w[0], w[1])
                             for (a, b), w in zip(zip(chain, chain[1:]), witnesses)))))
    findings.sort(key=lambda f: (f[2] != "table", f[0], f[1], f[2], f[3]))
    return findings, {"files": len(sources), "includes": includes, "libraries": len(libraries)}


def summary(findings, counts):
    perKind = defaultdict(int)
    for finding in findings:
        perKind[finding[2]] += 1
    found = ", ".join("%d %s" % (perKind[k], k) for k in KINDS if perKind[k]) or "nothing"
    return "layers: %d finding(s) in %d files with %d includes of %d libraries: %s" % (
        len(findings), counts["files"], counts["includes"], counts["libraries"], found)


def main(argv):
    parser = argparse.ArgumentParser(prog="layers.py", description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.getcwd(), help="the project's folder (default: the current one)")
    parser.add_argument("--readme", help="the file with the table (default: %s of the root)" % TABLE_FILE)
    parser.add_argument("folders", nargs="*", help="the folders of product code, relative to the root")
    args = parser.parse_args(argv[1:])
    root = os.path.abspath(args.root)
    readme = os.path.abspath(args.readme or os.path.join(root, *TABLE_FILE.split("/")))
    try:
        folders = [relative(os.path.join(root, f), root) for f in args.folders]
        if not folders:
            libraries, _ = readTable(readme, root)
            tops = set()
            for library in libraries.values():
                for folder in library.folders + [f for f, _ in library.patterns]:
                    tops.add(folder.split("/")[0])
            folders = sorted(tops)
        for folder in folders:
            if folder.startswith("..") or not os.path.isdir(os.path.join(root, folder)):
                raise TableError("no folder %s below %s" % (folder, root))
        findings, counts = check(root, readme, folders)
    except TableError as e:
        print("layers: %s" % e)
        return 2
    for path, line, kind, text in findings:
        print("%s:%d: %s: %s" % (path, line, kind, text))
    print(summary(findings, counts))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
