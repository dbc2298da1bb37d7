// The input/output record of one call of an interface library: the caller
// reads the call's response text from its string child "RESTEXT".
#pragma once

#include "mDllIfaceRecords.h"

class mDllIfaceExecuteIOC : public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceExecuteIOC, mBaseDllC)
    ~mDllIfaceExecuteIOC() override = default;

    // Writes the text into "RESTEXT" (found or created).
    void setResultText(const mzComStringC& text);
    // The text of "RESTEXT"; empty when it holds none.
    mzComStringC getResultText();
};
