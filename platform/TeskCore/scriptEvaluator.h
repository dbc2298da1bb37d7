// The stand-in's tiny script evaluator: enough of a script language for the
// tests to steer the stand-in's components ("EvalVBSExpression" of the comm
// service, the script manager's modules, the callbacks of the exchange
// service). Values are the variant service's values.
//
// The language (keywords, names and built-in functions in any letter case):
//
//   script    := statement { separator statement }      separator: new line, ':' or ';'
//   statement := "return" [expr]        ends the script with the value (empty without one)
//              | "throw" expr           ends the script as a failure: error = text of expr
//              | "raise" expr           notes text of expr as the raised exception, goes on
//              | "record" expr          appends text of expr to the records, goes on
//              | "write" expr "," expr  writes the text (2nd, UTF-8) to the file (1st), replacing it
//              | "append" expr "," expr appends the text to the file (created when missing)
//              | ["set"] name "=" expr  assigns a variable (created when new)
//              | "if" expr "then" statement ["else" statement]   on one line
//              | expr                   evaluated; the last one's value is the result
//   expr      := "or", "and", "not", comparisons "=" "<>" "<" ">" "<=" ">=", "&" (text
//                concatenation), "+" "-" (numbers; "+" of two texts concatenates),
//                "*" "/" "mod", unary "-", "(" expr ")"
//   primary   := integer | decimal number | "text" (a doubled quote is a quote)
//              | true | false | empty | nothing
//              | name                   a variable (unknown names are an error)
//              | function "(" args ")"  len, ucase, lcase, cstr, cint, cdbl, cbool, typename,
//                                       isobject, isempty
//              | primary "." member ["(" args ")"]   a call by name on the object the value
//                                       holds: with parentheses a method call (flags 1),
//                                       without a property read (flags 2)
//   A "'" starts a comment to the end of the line (outside texts).
//
// typename gives "Empty", "Boolean", "Integer", "Double", "String", "List",
// "Object", "Nothing" (a null object) or "Other".
//
// Failures (a syntax error, an unknown name, a type mismatch, a failed call
// by name, a file that cannot be written, "throw") end the evaluation with
// ok false and the error text; the result cell is then left untouched.
// Nesting deeper than 200 levels is a syntax error, so that no input can
// exhaust the stack.
#pragma once

#include <string>
#include <vector>

#include "tesk/variantService.h"

namespace teskcore {

// A variable handed to the script: its name and its value (read, copied in).
struct scriptVariableS {
    std::wstring name;
    mzVarH value = nullptr;
};

// What an evaluation gives besides its value.
struct scriptOutcomeS {
    bool ok = false;                    // false: error says why
    std::wstring error;                 // the syntax or run-time error, or the text of "throw"
    bool hasRaised = false;             // a "raise" statement ran
    std::wstring raised;                // the text of the last "raise"
    std::vector<std::wstring> records;  // the texts of "record", in order
};

// Whether the text is a script of the language above; on false *error (when
// given) says what is wrong. Runs nothing.
bool checkScript(const std::wstring& code, std::wstring* error);

// Runs the script with the variables. On success (ok) the result is stored
// into the cell (a new variant when the cell's handle is null, else assigned
// into it; a null cell is allowed and receives nothing).
scriptOutcomeS evaluateScript(const std::wstring& code, const std::vector<scriptVariableS>& variables,
                              mzVariantCellS* result);

// Every "record" of every evaluation in this process, in order, also kept
// for the tests (exports "tcTestScriptRecordCount", "tcTestScriptRecord",
// "tcTestScriptRecordClear").
std::vector<std::wstring> allScriptRecords();

}  // namespace teskcore
