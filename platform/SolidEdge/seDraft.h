// The 2D side of the stand-in: the sheet of a draft document with its setup
// (extent), its groups and the collections of lines, circles, arcs,
// ellipses and elliptical arcs on the sheet and on a group, each element
// with its line style; and the installation data object
// "SolidEdge.InstallData" with its language identifier.
//
// The elements are kept in the document's state (seDocumentState.h), so a
// saved draft reads back with them. Every object here is made anew for each
// call and holds its document.
#pragma once

#include "seObject.h"

namespace sestandin {

// The draft members of the document class (4198 the sheet); on a document
// that is no draft they answer DISP_E_MEMBERNOTFOUND.
std::vector<seMemberS> draftDocumentMembers();

// What the installation data object answers, for a test or the host: its
// language id, whether it can be created, and whether its language call
// fails (besides the journal's failures of "GetLanguageID").
struct seInstallDataStateS {
    unsigned long languageId = 1033;
    bool available = true;
};
seInstallDataStateS& installDataState();
// Registers "SolidEdge.InstallData" (program id and class id) and its class object for the calling apartment;
// revokeInstallDataClass undoes the class object.
HRESULT registerInstallDataClass();
void revokeInstallDataClass();

}  // namespace sestandin
