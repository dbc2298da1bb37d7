// The text format of the meta tree library stand-in.
//
// A text is a sequence of nodes. A node is a head, optionally followed by its
// children in braces:
//
//     PART {
//       NAME { "bracket" }
//       MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 }
//       FLAGS = $00000000000000FF
//     }
//
// Heads: KEY (a node with a key and no value), a value alone, KEY = value, or
// ~ (a node with neither). A key is a bare name ([A-Za-z_][A-Za-z0-9_.-]*) or
// any text in single quotes. Values: a string in double quotes; a number in
// decimal (doubles with 17 significant digits, so they read back exactly;
// #inf, #-inf and #nan for the non-finite ones); a raw 64-bit value as $ and
// up to 16 hex digits. In quoted keys and strings \\ \" \' \n \r \t and
// \uXXXX are escapes; the writer escapes every control character, so a written
// string never spans lines. Whitespace separates tokens; the line of a node's
// head is its location.
#pragma once

#include <string>

#include "metaNode.h"

namespace metatree {

// The node's own text (key and value, no children).
std::wstring headText(const metaNodeS* node);

// The node with its subtree (withSiblings: and the siblings after it), one
// node per line with nested braces (a node whose children are few plain
// leaves keeps them on its line). oneLine: everything on one line.
std::wstring writeText(const metaNodeS* node, bool withSiblings, bool oneLine);

// Parses a text into a new unattached chain of top-level nodes; null on any
// error, with the reason and its line in error.
metaNodeS* parseText(const std::wstring& text, std::string& error);

}  // namespace metatree
