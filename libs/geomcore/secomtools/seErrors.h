// The builders' error: a text and a code, thrown where a step of a build
// cannot go on and caught by the generation entries.
#pragma once

#include "mzComString.h"

class errorC {
public:
    explicit errorC(const mzComStringC& text, int code = 0) : text(text), code(code) {}
    mzComStringC text;
    int code;
};
