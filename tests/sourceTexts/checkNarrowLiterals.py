#!/usr/bin/env python3
"""Finds narrow string literals that hold text Windows would misread.

A narrow literal (no prefix, or R) keeps the bytes of the UTF-8 source file;
Windows reads narrow text through the system code page, so a non-ASCII
character in it (or a \\u / \\U escape, which the compiler stores as UTF-8
bytes too) reaches the user garbled. Such texts belong in wide literals
(L"...", u"...", U"...") or in u8 literals decoded explicitly. Hexadecimal
escapes (\\x..) are taken as meant: they spell code-page bytes on purpose.

Usage: checkNarrowLiterals.py <file or folder>...
Folders are searched for C and C++ sources. Every finding is printed as
"<file>:<line>: <literal>"; the exit code is 1 when there is one, else 0.
"""
import os
import sys

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp")
WIDE_PREFIXES = ("L", "u", "U", "LR", "uR", "UR")
NARROW_PREFIXES = ("", "R")
UTF8_PREFIXES = ("u8", "u8R")


def isIdentifierChar(c):
    return c.isalnum() or c == "_" or c == "$"


def literalProblem(body):
    """The reason a narrow literal's body is refused, or None."""
    if any(ord(c) > 0x7F for c in body):
        return "non-ASCII character"
    i = 0
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body):
            if body[i + 1] in "uU":
                return "universal character escape"
            i += 2
            continue
        i += 1
    return None


def scanText(text):
    """(line, literal, reason) for every refused narrow literal of the text."""
    findings = []
    i, n, line = 0, len(text), 1
    tokenStart = -1  # start of the identifier or number just before i

    def advanceTo(j):
        nonlocal i, line
        line += text.count("\n", i, j)
        i = j

    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            advanceTo(n if end < 0 else end)
            tokenStart = -1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            advanceTo(n if end < 0 else end + 2)
            tokenStart = -1
            continue
        if c == '"':
            prefix = text[tokenStart:i] if tokenStart >= 0 else ""
            startLine = line
            if prefix.endswith("R"):
                # R"delim( ... )delim"
                open_ = text.find("(", i + 1)
                delimiter = text[i + 1:open_]
                close = text.find(")" + delimiter + '"', open_ + 1)
                end = n if close < 0 else close + len(delimiter) + 2
                body = text[open_ + 1:close if close >= 0 else n]
                problem = None
                if any(ord(ch) > 0x7F for ch in body):
                    problem = "non-ASCII character"
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                end = min(j + 1, n)
                body = text[i + 1:j]
                problem = literalProblem(body)
            if prefix in NARROW_PREFIXES and problem:
                findings.append((startLine, prefix + text[i:end], problem))
            # Wide, u8 and anything else (a macro glued to a literal) pass.
            advanceTo(end)
            tokenStart = -1
            continue
        if c == "'":
            token = text[tokenStart:i] if tokenStart >= 0 else ""
            if token and token[0].isdigit():
                i += 1  # a digit separator: 1'000
                continue
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            advanceTo(min(j + 1, n))
            tokenStart = -1
            continue
        if isIdentifierChar(c):
            if tokenStart < 0:
                tokenStart = i
        elif c == "." and tokenStart >= 0 and text[tokenStart].isdigit():
            pass  # inside a number
        else:
            tokenStart = -1
        if c == "\n":
            line += 1
        i += 1
    return findings


def sourceFiles(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, folders, files in os.walk(path):
                folders.sort()
                for name in sorted(files):
                    if name.endswith(SOURCE_ENDINGS):
                        yield os.path.join(folder, name)
        else:
            yield path


def scanFiles(paths):
    findings = []
    for path in sourceFiles(paths):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        for line, literal, reason in scanText(text):
            findings.append((path, line, literal, reason))
    return findings


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    for path in argv[1:]:
        if not os.path.exists(path):
            print("no such file or folder: " + path)
            return 2
    findings = scanFiles(argv[1:])
    for path, line, literal, reason in findings:
        print("%s:%d: %s (%s)" % (path, line, literal, reason))
    print("%d narrow literal(s) with text outside ASCII" % len(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
