#!/usr/bin/env python3
"""The layer check on a tree in good order, on a tree planted with faults,
on tables of its own and on the project's table in docs/layers.md."""
import io
import os
import re
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import layers  # noqa: E402

CLEAN = os.path.join(HERE, "fixtures", "clean")
PLANTED = os.path.join(HERE, "fixtures", "planted")


def run(*args):
    out = io.StringIO()
    with redirect_stdout(out):
        status = layers.main(["layers.py"] + list(args))
    return status, out.getvalue().splitlines()


def plantedFaults(root):
    """(path, line, kind) of every "// planted: kind..." mark of the tree."""
    faults = set()
    for here, _, files in os.walk(root):
        for name in files:
            path = os.path.join(here, name)
            with open(path, encoding="utf-8") as f:
                for n, text in enumerate(f, 1):
                    m = re.search(r"// planted: (.*)$", text)
                    if m:
                        for kind in m.group(1).split():
                            faults.add((layers.relative(path, root), n, kind))
    return faults


class CleanTree(unittest.TestCase):
    def test_passes_with_includes_beside_by_folder_relative_and_of_the_interfaces(self):
        status, out = run("--root", CLEAN)
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual(len(out), 1)
        self.assertIn("0 finding(s) in 6 files with 9 includes of 3 libraries", out[0])

    def test_may_use_is_transitive(self):
        libraries, problems = layers.readTable(os.path.join(CLEAN, "docs", "layers.md"), CLEAN)
        self.assertEqual(problems, [])
        # top names only mid, yet includes a header of base, and passes.
        self.assertEqual(libraries["top"].uses, ["mid"])
        self.assertIn((3, "base/baseTypes.h", False), layers.readIncludes(os.path.join(CLEAN, "top", "topApp.cpp")))
        self.assertEqual(layers.closures(libraries)["top"], {"mid", "base"})


class PlantedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.out = run("--root", PLANTED)
        cls.findings = [line for line in cls.out[:-1]]

    def test_fails_with_every_planted_fault_and_no_other(self):
        self.assertEqual(self.status, 1)
        reported = set()
        for line in self.findings:
            path, number, kind, _ = line.split(":", 3)
            reported.add((path, int(number), kind.strip()))
        self.assertEqual(reported, plantedFaults(PLANTED))
        self.assertEqual(len(self.findings), 9)
        self.assertRegex(self.out[-1], r"9 finding\(s\) .*: 1 unresolved, 1 ambiguous, 1 layer, 3 platform, "
                                       r"1 unowned, 1 cycle, 1 library-cycle$")

    def test_each_finding_says_what_is_wrong(self):
        expected = [
            'libs/base/baseUse.cpp:2: layer: base may not use top (upward): "topApp.h" is top/topApp.h',
            "libs/base/baseUse.cpp:2: library-cycle: library cycle: base -> top -> mid -> base "
            "(base -> top at libs/base/baseUse.cpp:2; top -> mid at top/topApp.h:2; "
            "mid -> base at libs/mid/midThing.h:2)",
            'libs/base/baseUse.cpp:3: ambiguous: "util.h" matches 2 headers: libs/mid/util.h, top/util.h',
            'libs/mid/midThing.cpp:2: platform: "fake.h" is the stand-in platform/standin/fake.h',
            "libs/mid/midThing.cpp:3: platform: <standin/fake.h> is the stand-in platform/standin/fake.h",
            'libs/mid/midThing.cpp:4: platform: "standin/testSwitch.h" is the stand-in '
            "platform/testswitches/standin/testSwitch.h",
            "libs/mid/ringA.h:2: cycle: include cycle: "
            "libs/mid/ringA.h -> libs/mid/ringB.h -> libs/mid/ringC.h -> libs/mid/ringA.h",
            "libs/stray/stray.cpp:1: unowned: belongs to no library",
            'top/topApp.cpp:3: unresolved: "missing.h" names no file',
        ]
        self.assertEqual(len(self.findings), len(expected))
        for line, start in zip(self.findings, expected):
            self.assertTrue(line.startswith(start), line)


class Circles(unittest.TestCase):
    def test_every_circle_once_from_its_smallest_node(self):
        # (graph, circles)
        cases = [
            ({"a": ["b"], "b": ["c"], "c": ["a"]}, [["a", "b", "c", "a"]]),
            ({"c": ["a"], "a": ["b"], "b": ["c", "a"]}, [["a", "b", "a"], ["a", "b", "c", "a"]]),
            ({"a": ["b", "c"], "b": ["d"], "c": ["d"], "d": ["a"]},
             [["a", "b", "d", "a"], ["a", "c", "d", "a"]]),
            ({"a": ["a", "b"], "b": []}, [["a", "a"]]),
            ({"a": ["b"], "b": ["c"], "c": []}, []),
        ]
        for graph, expected in cases:
            with self.subTest(graph=graph):
                self.assertEqual(layers.cycles(graph), expected)

    def test_past_the_limit_the_files_are_named_once(self):
        graph = {n: [m for m in "abcd" if m != n] for n in "abcd"}
        given = []
        self.assertEqual(layers.cycles(graph, 5, lambda c, n: given.append((c, n))), [])
        self.assertEqual(given, [(["a", "b", "c", "d"], 5)])


class Tables(unittest.TestCase):
    def findings(self, rows, folders=("one", "two")):
        with tempfile.TemporaryDirectory() as root:
            for folder in folders:
                os.makedirs(os.path.join(root, folder))
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "layers.md"), "w", encoding="utf-8") as f:
                f.write("# x\n\n## Layers\n\n| library | folders | may use |\n| --- | --- | --- |\n")
                f.write("".join(row + "\n" for row in rows))
                f.write("\n## Next\n\n| library | folders | may use |\n| --- | --- | --- |\n| x | `nowhere` | y |\n")
            _, problems = layers.readTable(os.path.join(root, "docs", "layers.md"), root)
        return [(line, text) for _, line, _, text in problems]

    def test_faults_of_the_table(self):
        # (rows of the table, (line of the file, text) of its findings)
        cases = [
            (["| one | `one` | — |", "| two | `two/` | one |", "| all | — | two |"], []),
            (["| one | `one` | two |", "| two | `two` | one |"],
             [(7, '"may use" goes round in a circle: one -> two -> one')]),
            (["| one | `one` | three |"], [(7, "one may use three, which is no library of the table")]),
            (["| one | `one` | — |", "| two | `one` | — |"], [(8, "one belongs to one already")]),
            (["| one | `one`, `three` | — |"], [(7, "no folder three")]),
            (["| one | `one/*.h` | — |"], [(7, "no file matches one/*.h")]),
            (["| one | `one` | — |", "| one | `two` | — |"], [(8, "library one is named twice")]),
        ]
        for rows, expected in cases:
            with self.subTest(rows=rows):
                self.assertEqual(self.findings(rows), expected)

    def test_a_file_without_the_table_is_an_error_of_its_own(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "layers.md"), "w", encoding="utf-8") as f:
                f.write("# x\n\n## Layers\n\nNo table yet.\n")
            status, out = run("--root", root)
            self.assertEqual(status, 2)
            self.assertIn("has no table", out[-1])
            self.assertEqual(run("--root", root, "--readme", os.path.join(root, "none.md"))[0], 2)
            self.assertEqual(run("--root", CLEAN, "nowhere")[0], 2)

    def test_the_table_is_read_from_docs_layers_md_unless_another_file_is_named(self):
        # The README beside it holds a table with a fault: the check reads it
        # only when --readme names it.
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "one"))
            os.makedirs(os.path.join(root, "docs"))
            table = "## Layers\n\n| library | folders | may use |\n| --- | --- | --- |\n| one | `one` | %s |\n"
            with open(os.path.join(root, "docs", "layers.md"), "w", encoding="utf-8") as f:
                f.write(table % "—")
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write(table % "two")
            status, out = run("--root", root)
            self.assertEqual(status, 0, "\n".join(out))
            status, out = run("--root", root, "--readme", os.path.join(root, "README.md"))
            self.assertEqual(status, 1)
            self.assertEqual(out[0], "README.md:5: table: one may use two, which is no library of the table")
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write(table % "—")
            status, out = run("--root", root)
            self.assertEqual(status, 2)
            self.assertIn("docs", out[-1])


class ProjectTable(unittest.TestCase):
    def test_the_table_names_existing_folders_and_goes_round_nowhere(self):
        libraries, problems = layers.readTable(os.path.join(PROJECT, "docs", "layers.md"), PROJECT)
        self.assertEqual(problems, [])
        self.assertIn("velarixboot", libraries)
        closures = layers.closures(libraries)
        self.assertEqual(closures["velarixboot"], {"registration", "comentry"})
        # The catalog's libraries reach nothing of the Solid Edge add-ins.
        for library in ("TeskCadWin", "TeskCadComm", "secomtools"):
            self.assertNotIn("registration", closures[library], library)

    def test_the_readme_holds_no_second_table(self):
        # One table: a copy left in the README would drift from the one checked.
        with open(os.path.join(PROJECT, "README.md"), encoding="utf-8") as f:
            text = f.read()
        self.assertFalse("| library | folders | may use |" in text.lower(), "README.md holds a layer table")
        self.assertIn("docs/layers.md", text)


if __name__ == "__main__":
    unittest.main()
