#!/usr/bin/env python3
"""The check of the CAD system's ids in product code on a clean tree, on a
tree planted with uses of the stand-in's own and of unpublished ids, on
broken inputs and on the project's own headers."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import solidEdgeIds  # noqa: E402
from dispIdsTest import plantedLines  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures", "guids")
HEADER = os.path.join(FIXTURES, "ids.h")
PUBLISHED = os.path.join(FIXTURES, "published.cpp")


def run(*args):
    out = io.StringIO()
    with redirect_stdout(out):
        status = solidEdgeIds.main(["solidEdgeIds.py"] + list(args))
    return status, out.getvalue().splitlines()


def check(root, *folders, header=HEADER, published=PUBLISHED):
    return run("--root", root, "--header", header, "--published", published, *folders)


class Inputs(unittest.TestCase):
    def test_reads_ids_their_values_and_marks_and_the_published_rows(self):
        ids = solidEdgeIds.readIds([HEADER])
        cases = [
            (("SolidEdgeGeometry", "IID_Face"), "{09FCA063-DFBF-11D0-A275-080036C5ED02}", False),
            (("SolidEdgeGeometry", "IID_Edge"), "{09FCA075-DFBF-11D0-A275-080036C5ED02}", False),
            (("SolidEdgeGeometry", "IID_Torus"), "{5A2E8F33-1C4B-4D7A-B365-2F8C901E47A6}", True),
            (("solidedge", "CLSID_Application"), "{DED89DB0-45B6-11CE-B307-0800363A1E02}", False),
            (("SolidEdgeFramework", "IID_Application"), "{DED89DB0-45B6-11CE-B307-0800363A1E02}", False),
        ]
        for path, value, standIn in cases:
            with self.subTest(path="::".join(path)):
                self.assertEqual(ids[path].value, value)
                self.assertEqual(ids[path].standIn, standIn)
        self.assertEqual(len(ids), len(cases))
        # The row in a comment holds nothing.
        self.assertEqual(solidEdgeIds.readPublished(PUBLISHED, ids),
                         {("SolidEdgeGeometry", "IID_Face"), ("solidedge", "CLSID_Application")})

    def test_an_unreadable_or_empty_input_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            empty = os.path.join(folder, "empty.h")
            with open(empty, "w", encoding="utf-8") as f:
                f.write("namespace SolidEdgeGeometry {\n}  // namespace SolidEdgeGeometry\n")
            missing = os.path.join(folder, "missing.h")
            clean = os.path.join(FIXTURES, "clean")
            for title, header, published in (("empty header", empty, PUBLISHED), ("no header", missing, PUBLISHED),
                                             ("no row", HEADER, empty), ("no published file", HEADER, missing)):
                with self.subTest(title):
                    status, out = check(clean, "libs", header=header, published=published)
                    self.assertEqual(status, 2)
                    self.assertTrue(out and out[0].startswith("solidEdgeIds: "), out)


class Trees(unittest.TestCase):
    def test_a_clean_tree_passes_with_published_ids_by_name_and_by_value(self):
        status, out = check(os.path.join(FIXTURES, "clean"), "libs")
        self.assertEqual(status, 0, "\n".join(out))
        self.assertEqual(out, ["0 finding(s) in 1 files; 1 of 5 ids are the stand-in's own, 2 published rows"])

    def test_a_planted_tree_fails_with_every_planted_use_and_no_other(self):
        root = os.path.join(FIXTURES, "planted")
        status, out = check(root, "libs", "app")
        self.assertEqual(status, 1)
        reported = {(path, int(number)) for path, number, _ in (line.split(":", 2) for line in out[:-1])}
        self.assertEqual(reported, plantedLines(root))
        self.assertIn("libs/shapes.cpp:5: id: g2::IID_Torus is the stand-in's own id SolidEdgeGeometry::IID_Torus "
                      "(ids.h:7): the CAD system gives no such id", out)
        self.assertIn("app/copies.h:5: id: {09FCA075-DFBF-11D0-A275-080036C5ED02} (SolidEdgeGeometry::IID_Edge): "
                      "no row of the published ids holds it", out)
        self.assertEqual(out[-1], "4 finding(s) in 2 files; 1 of 5 ids are the stand-in's own, 2 published rows")


class ProjectHeaders(unittest.TestCase):
    """The project's headers say which ids are the stand-in's, and its test
    holds the published ones."""

    def test_published_ids_are_not_marked_and_the_stand_ins_are(self):
        ids = solidEdgeIds.readIds([os.path.join(PROJECT, h) for h in solidEdgeIds.HEADERS])
        published = solidEdgeIds.readPublished(os.path.join(PROJECT, solidEdgeIds.PUBLISHED), ids)
        cases = [
            (("SolidEdgeGeometry", "IID_Face"), False),
            (("SolidEdgeFramework", "IID_ISEMouseEx"), False),
            (("solidedge", "CATID_AddIn"), False),
            (("SolidEdgePart", "IID_Model"), True),
            (("SolidEdgeFramework", "IID_Documents"), True),
            (("SolidEdgeGeometry", "IID_Torus"), True),
        ]
        for path, standIn in cases:
            with self.subTest(path="::".join(path)):
                self.assertEqual(ids[path].standIn, standIn)
                self.assertEqual(path in published, not standIn)


if __name__ == "__main__":
    unittest.main()
