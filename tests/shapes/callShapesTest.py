#!/usr/bin/env python3
"""The call-shape check on planted shapes files: members called in one shape
pass, members called in two shapes and refused calls are findings."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import callShapes  # noqa: E402


def run(*args):
    out = io.StringIO()
    with redirect_stdout(out):
        status = callShapes.main(["callShapes.py"] + list(args))
    return status, out.getvalue().splitlines()


def plant(folder, files):
    """files: {file name: [(class, member, shape, verdict), ...]}"""
    for name, lines in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            for line in lines:
                f.write("\t".join(line) + "\n")


class Shapes(unittest.TestCase):
    # Each row: shapes of one member spread over two programs, and whether
    # the check finds them to be more than one shape.
    ROWS = [
        ("one shape in both programs",
         ["method(VT_I4)"], ["method(VT_I4)"], None),
        ("by-value arguments of other types are one shape",
         ["method(VT_I4)"], ["method(VT_INT)", "method(VT_BSTR)"], None),
        ("a left-out argument fits by value and by reference",
         ["method(VT_I4, VT_ARRAY|VT_I4|VT_BYREF)"], ["method(VT_I4, missing)", "method(VT_I4)"], None),
        ("a read and a write are one property",
         ["get()"], ["put() = VT_BSTR"], None),
        ("a property read of a method",
         ["method(VT_I4)"], ["get(VT_I4)"], "called as method and as property"),
        ("a Long array where a Double array goes",
         ["method(VT_I4, VT_ARRAY|VT_I4|VT_BYREF)"], ["method(VT_I4, VT_ARRAY|VT_R8|VT_BYREF)"],
         "argument 2 VT_ARRAY|VT_I4|VT_BYREF and VT_ARRAY|VT_R8|VT_BYREF"),
        ("an object by reference where a variant goes",
         ["method(VT_I4, VT_DISPATCH|VT_BYREF)"], ["method(VT_I4, VT_VARIANT|VT_BYREF)"],
         "argument 2 VT_DISPATCH|VT_BYREF and VT_VARIANT|VT_BYREF"),
        ("a value by value and by reference",
         ["method(VT_R8)"], ["method(VT_R8|VT_BYREF)"], "argument 1 VT_R8|VT_BYREF and by value"),
        ("a put by value and by reference",
         ["put() = VT_BSTR"], ["put() = VT_VARIANT|VT_BYREF"], "value VT_VARIANT|VT_BYREF and by value"),
    ]

    def test_each_row(self):
        for title, first, second, reason in self.ROWS:
            with self.subTest(title), tempfile.TemporaryDirectory() as folder:
                plant(folder, {
                    "a.exe_--gtest_filter=A.One.shapes": [("Face", "GetParamAtPoint", s, "ok") for s in first],
                    "b.exe_--gtest_filter=B.Two.shapes": [("Face", "GetParamAtPoint", s, "ok") for s in second]
                                                         + [("Edge", "GetParamAtPoint", "get()", "ok")],
                })
                status, out = run(folder)
                if reason is None:
                    self.assertEqual(status, 0, out)
                    self.assertEqual(out[-1], "0 finding(s); 2 members in 2 files")
                else:
                    self.assertEqual(status, 1, out)
                    self.assertEqual(out[0], "Face.GetParamAtPoint is called in more than one shape: " + reason)
                    # Every shape of the member is listed below the finding.
                    self.assertEqual(sorted(out[1:-1]), sorted("    " + s for s in set(first + second)))
                    self.assertEqual(out[-1], "1 finding(s); 2 members in 2 files")

    def test_a_shape_off_the_declaration_is_a_finding_even_when_it_is_the_only_one(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(folder, {"a.shapes": [("FaceStyles", "Item", "get(VT_I4)", "DISP_E_MEMBERNOTFOUND: get of a method"),
                                        ("FaceStyles", "Count", "get()", "ok")]})
            status, out = run(folder)
            self.assertEqual(status, 1, out)
            self.assertEqual(out[0], "FaceStyles.Item is called off its declaration as get(VT_I4): "
                                     "DISP_E_MEMBERNOTFOUND: get of a method")
            self.assertEqual(out[-1], "1 finding(s); 2 members in 1 files")

    def test_a_member_called_without_a_declaration_is_a_finding_in_any_shape(self):
        # A call the stand-in could not check, once among checked ones of
        # the same shape in another program.
        with tempfile.TemporaryDirectory() as folder:
            plant(folder, {"a.shapes": [("CoordinateSystems", "AddRelativeToCoordinateSystem",
                                         "method(VT_DISPATCH, VT_DISPATCH, VT_I4, VT_R8, VT_R8, VT_R8, missing, missing, missing)",
                                         "undeclared"),
                                        ("Faces", "Item", "method(VT_I4)", "ok")],
                           "b.shapes": [("Faces", "Item", "method(VT_I4)", "undeclared")]})
            status, out = run(folder)
            self.assertEqual(status, 1, out)
            self.assertEqual(out[0], "CoordinateSystems.AddRelativeToCoordinateSystem is called without a declaration")
            self.assertEqual(out[1], "    method(VT_DISPATCH, VT_DISPATCH, VT_I4, VT_R8, VT_R8, VT_R8, missing, missing, missing)")
            self.assertEqual(out[2], "Faces.Item is called without a declaration")
            self.assertEqual(out[-1], "2 finding(s); 2 members in 2 files")

    def test_classes_are_apart_and_a_cut_line_is_skipped(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(folder, {"a.shapes": [("Faces", "Item", "method(VT_I4)", "ok"),
                                        ("Models", "Item", "get(VT_I4)", "ok")]})
            with open(os.path.join(folder, "a.shapes"), "a", encoding="utf-8") as f:
                f.write("Faces\tItem\tget(VT_I")  # the program ended while it wrote
            status, out = run(folder)
            self.assertEqual(status, 0, out)

    def test_a_missing_folder_is_an_error_and_an_empty_one_a_selection_without_the_stand_in(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [(os.path.join(folder, "missing"), 2, "callShapes: cannot read "),
                     (folder, 0, "callShapes: %s holds no .shapes file: no case of this selection" % folder)]
            for where, expected, text in cases:
                with self.subTest(where=os.path.basename(where)):
                    status, out = run(where)
                    self.assertEqual(status, expected, out)
                    self.assertTrue(out[0].startswith(text), out)

    def test_clear_empties_the_folder_of_shapes_only_and_makes_a_missing_one(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(folder, {"a.shapes": [("Faces", "Item", "method(VT_I4)", "ok")], "notes.txt": []})
            self.assertEqual(run("--clear", folder)[0], 0)
            self.assertEqual(os.listdir(folder), ["notes.txt"])
            made = os.path.join(folder, "made")
            self.assertEqual(run("--clear", made)[0], 0)
            self.assertTrue(os.path.isdir(made))


if __name__ == "__main__":
    unittest.main()
