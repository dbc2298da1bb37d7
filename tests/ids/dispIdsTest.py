#!/usr/bin/env python3
"""The stand-in id check on a clean tree, on a tree planted with calls of
stand-in ids, on broken tables and on the project's own table."""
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
import dispIds  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")
TABLE = os.path.join(FIXTURES, "table.h")


def run(*args):
    out = io.StringIO()
    with redirect_stdout(out):
        status = dispIds.main(["dispIds.py"] + list(args))
    return status, out.getvalue().splitlines()


def plantedLines(root):
    """(path, line) of every line marked "// planted"."""
    marks = set()
    for here, _, files in os.walk(root):
        for name in files:
            path = os.path.join(here, name)
            with open(path, encoding="utf-8") as f:
                for n, text in enumerate(f, 1):
                    if re.search(r"// planted$", text.rstrip()):
                        marks.add((dispIds.relative(path, root), n))
    return marks


class Table(unittest.TestCase):
    def test_reads_nested_namespaces_values_and_marks(self):
        constants = dispIds.readTable(TABLE)
        cases = [
            (("Item",), "0", False),
            (("Type",), "1000", True),
            (("document", "Name"), "18", False),
            (("document", "ReadOnly"), "1007", True),
            (("document", "Models"), "24681", False),
            (("assembly", "CreateReference"), "1071", True),
            (("assembly", "nested", "Deep"), "7", True),
            (("assembly", "nested", "Fine"), "8", False),
            (("assembly", "Occurrences"), "16390", False),
        ]
        for path, value, standIn in cases:
            with self.subTest(path="::".join(path)):
                self.assertIn(path, constants)
                self.assertEqual(constants[path].value, value)
                self.assertEqual(constants[path].standIn, standIn)
        # Only what lies below solidedge::dispid belongs to the table.
        self.assertEqual(len(constants), len(cases))

    def test_an_unreadable_or_empty_table_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            empty = os.path.join(folder, "empty.h")
            with open(empty, "w", encoding="utf-8") as f:
                f.write("namespace solidedge::dispid {\n}  // namespace solidedge::dispid\n")
            for table in (empty, os.path.join(folder, "missing.h")):
                with self.subTest(table=os.path.basename(table)):
                    status, out = run("--root", os.path.join(FIXTURES, "clean"), "--table", table)
                    self.assertEqual(status, 2)
                    self.assertTrue(out and out[0].startswith("dispIds: "), out)

    def test_a_missing_folder_is_an_error(self):
        status, out = run("--root", os.path.join(FIXTURES, "clean"), "--table", TABLE, "nowhere")
        self.assertEqual(status, 2)
        self.assertIn("no folder nowhere", out[0])


class CleanTree(unittest.TestCase):
    def test_passes_with_real_ids_calls_by_name_comments_and_literals(self):
        status, out = run("--root", os.path.join(FIXTURES, "clean"), "--table", TABLE, "libs")
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual(out, ["0 finding(s) in 2 files; 4 of 9 ids are the stand-in's own"])


class PlantedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = os.path.join(FIXTURES, "planted")
        cls.status, cls.out = run("--root", cls.root, "--table", TABLE, "libs", "app")

    def test_fails_with_every_planted_call_and_no_other(self):
        self.assertEqual(self.status, 1)
        reported = set()
        for line in self.out[:-1]:
            path, number, kind, _ = line.split(":", 3)
            self.assertEqual(kind.strip(), "stand-in id")
            reported.add((path, int(number)))
        self.assertEqual(reported, plantedLines(self.root))
        self.assertEqual(self.out[-1], "7 finding(s) in 2 files; 4 of 9 ids are the stand-in's own")

    def test_each_finding_names_the_use_its_value_and_its_table_line(self):
        self.assertIn("libs/things/things.cpp:9: stand-in id: asmb::CreateReference (1071) is the stand-in's own "
                      "id (table line 16): call the member by name", self.out)
        self.assertIn("app/app.h:6: stand-in id: d2::ReadOnly (1007) is the stand-in's own id (table line 11): "
                      "call the member by name", self.out)


class ProjectTable(unittest.TestCase):
    """The project's own table says which ids are the stand-in's."""

    @classmethod
    def setUpClass(cls):
        cls.constants = dispIds.readTable(os.path.join(PROJECT, dispIds.TABLE))

    def test_real_ids_above_1000_are_not_marked_and_the_stand_ins_are(self):
        cases = [
            (("partDocument", "Models"), False),
            (("partDocument", "CoordinateSystems"), False),
            (("assemblyDocument", "Occurrences"), False),
            (("pmiDimension", "Delete"), False),
            (("assemblyDocument", "CreateReference"), True),
            (("Type",), True),
            (("relations3d", "AddPoint"), True),
        ]
        for path, standIn in cases:
            with self.subTest(path="::".join(path)):
                self.assertEqual(self.constants[path].standIn, standIn)


if __name__ == "__main__":
    unittest.main()
