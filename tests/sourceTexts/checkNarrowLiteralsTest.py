#!/usr/bin/env python3
"""The narrow-literal check on texts of its own and on the planted fixture."""
import io
import os
import sys
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checkNarrowLiterals as check  # noqa: E402

PLANTED = os.path.join(HERE, "fixtures", "planted")


def plantedLines(path):
    with open(path, encoding="utf-8") as f:
        return [n for n, line in enumerate(f, 1) if line.rstrip().endswith("// planted")]


class NarrowLiteralCheck(unittest.TestCase):
    def test_texts(self):
        # (source text, reported (line, reason) pairs)
        cases = [
            ('x = "Fl\u00e4che";', [(1, "non-ASCII character")]),
            ('x = "a\\u00b4b";', [(1, "universal character escape")]),
            ('x = "a\\U000000b4b";', [(1, "universal character escape")]),
            ('x = "a\\\\u00b4b";', []),
            ('x = "a\\\\\\u00b4b";', [(1, "universal character escape")]),
            ('x = "unterdr\\xFC" "cken";', []),
            ('x = L"Fl\u00e4che"; y = u"\u00e4"; z = U"\u00e4"; w = u8"\u00e4";', []),
            ('x = LR"(Fl\u00e4che)"; y = u8R"(\u00e4)";', []),
            ('x = R"(Fl\u00e4che)";', [(1, "non-ASCII character")]),
            ('// "Fl\u00e4che"\n/* "\u00e4\n\u00f6" */ x = "ok";', []),
            ('x = 1\'000; y = "\u00f6";', [(1, "non-ASCII character")]),
            ("c = '\"'; y = \"\u00f6\";", [(1, "non-ASCII character")]),
            ('a = "ok";\nb = "ok";\nc = "\u00fc";', [(3, "non-ASCII character")]),
            ('x = R"d(a)" \u00e4)d"; y = "\u00fc";', [(1, "non-ASCII character"), (1, "non-ASCII character")]),
            ('x = "unterminated \u00e4\ny = "fine";', [(1, "non-ASCII character")]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                found = [(line, reason) for line, _, reason in check.scanText(text)]
                self.assertEqual(found, expected)

    def test_the_planted_fixture_fails_with_every_planted_line_and_no_other(self):
        out = io.StringIO()
        with redirect_stdout(out):
            status = check.main(["checkNarrowLiterals.py", PLANTED])
        self.assertEqual(status, 1, out.getvalue())
        reported = {}
        for path, line, _, _ in check.scanFiles([PLANTED]):
            reported.setdefault(os.path.basename(path), []).append(line)
        expected = {}
        for name in sorted(os.listdir(PLANTED)):
            expected[name] = plantedLines(os.path.join(PLANTED, name))
        self.assertEqual(reported, expected)
        self.assertEqual(sum(len(v) for v in expected.values()), 10)
        self.assertIn("plantedLiterals.cpp:7: \"Fl\u00e4che\" (non-ASCII character)", out.getvalue())

    def test_a_missing_path_is_an_error_of_its_own(self):
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(check.main(["checkNarrowLiterals.py", os.path.join(PLANTED, "none")]), 2)
            self.assertEqual(check.main(["checkNarrowLiterals.py"]), 2)


if __name__ == "__main__":
    unittest.main()
