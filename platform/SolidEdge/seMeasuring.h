// The stand-in's measuring members of documents (seMeasure.cpp) and the
// document server of the Application (seDocumentServer.cpp), joined into
// their classes by seModel.cpp.
#pragma once

#include <string>
#include <vector>

#include "seObject.h"

namespace sestandin {

class seApplicationC;

// Assembly documents 24583 and 24604, part documents 24695 and 24706.
std::vector<seMemberS> documentMeasureMembers();

// Application 102: the document server.
std::vector<seMemberS> applicationDocumentServerMembers();

// What the document server of an application was asked to check in: the
// file names of each call, in order; answerFalse makes it answer S_FALSE.
struct seDocumentServerS {
    std::vector<std::vector<std::wstring>> checkIns;
    bool answerFalse = false;
};
seDocumentServerS& documentServerOf(const seApplicationC* app);

}  // namespace sestandin
