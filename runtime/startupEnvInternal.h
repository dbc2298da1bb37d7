// Inner operations of the start-up resolver, offered for its tests.
#pragma once

#include <string>
#include <vector>

// A reference found in a text: where it starts, its text as written and the
// variable name it names.
struct startupReferenceS {
    size_t position;
    std::wstring text;
    std::wstring name;
};

// The references of a text in the order found ($NAME, $(NAME), ${NAME},
// %NAME%; a "$" followed by no identifier character gives "$" with an empty
// name, which no source knows).
std::vector<startupReferenceS> tokenizeReferences(const std::wstring& text);
