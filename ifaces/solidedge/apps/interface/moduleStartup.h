// The load-time wiring of velarix.dll (see moduleStartup.cpp).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "mzComApiPtr.h"
#include "mzComString.h"
#include "mzComVariant.h"

// The class-object entry point calls this first: it shows a fatal start-up
// message that was raised while the library was being loaded (the
// registration's entry points, which need no catalog, leave it kept).
void moduleEntryPointCalled() noexcept;

// The add-in shell's module-wide values, built at load and empty until the
// shell uses them.
struct addinShellValuesS {
    mzComStringC placePartFile;         // the file handed to the place-part command
    std::wstring placePartFileWide;     // its wide-character companion
    mzComVariantArrayC variants;
    TeskCadComm::mzComApiPtrT<mzIDispatchC> commandHandler;  // the command handler's dispatch
    mzComStringC fileInterfaceFile;     // the file of the file-interface event
    int fileInterfaceFlag = 0;
};
addinShellValuesS& addinShellValues();

// The dimension builder's texts as COM strings: 0 "HORIZONTAL",
// 1 "PARALLEL", 2 "VERTICAL"; null for any other number.
BSTR addinDimensionText(int which);
