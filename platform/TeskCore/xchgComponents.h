// What the stand-in's exchange components share: their base object called
// by name (journaled and made to fail like the other services), the reading
// of call arguments with their raw values, the answer table the tests fill,
// and the constructors the engine calls.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "serviceObjects.h"
#include "standin/xchgStandIn.h"

namespace teskcore {

// The engine's hooks: the exchange services the engine keeps running
// ("iface.xchgservice", "iface.metaoptionservice", "Nerrowdesk.application";
// count 0, kept for the process's life), null for other names; a new
// object of an exchange class (count 0), null for other classes.
mzIUnknown* newXchgNamedService(const char* name);
// A call by name on the object with the given arguments (released by the
// caller); the result into out (owned by the caller). 0 on success
// (xchgCallback.cpp).
unsigned callByName(mzIUnknown* object, const wchar_t* name, unsigned flags, std::vector<mzVarH> arguments,
                    mzVarH* out);
mzIUnknown* newXchgClassObject(const mzIIDS& classId);

// An exchange object is the stand-in's plain service object called by name
// (serviceObjectC) reading its arguments with callArgumentsC.

// The answer table. The entry of "<object>.<method>" (any letter case) into
// out; false when the table has none.
bool xchgAnswerFor(const char* object, const std::wstring& method, std::wstring& out);
// Stores the answer into the result: "int:", "text:", "double:", "empty",
// "none", "object"; 1 for an answer of another form.
unsigned xchgStoreAnswer(mzVariantCellS* result, const std::wstring& answer);
// The entry when the table has one, else the default answer; stored.
unsigned xchgAnswer(const char* object, const std::wstring& method, const std::wstring& defaultAnswer,
                    mzVariantCellS* result);

// The components (count 0): the two services, the part data manager (one
// instance for the process), the meta object factory, the dictionary, the
// progress factory, the surrogate application and the remote connection.
mzIUnknown* newXchgService();
mzIUnknown* newMetaOptionService();
mzIUnknown* theNerrowdesk();
mzIUnknown* newMetaObjectFactory();
mzIUnknown* newDictionary();
mzIUnknown* newProgressFactory();
mzIUnknown* newSurrogateHost();
mzIUnknown* newRemoteCadConnection();

// A new object that answers every call with 1 (count 0).
mzIUnknown* newAnsweringObject();
// The geometry format manager (geoFormatManagerComponent.cpp), count 0.
mzIUnknown* newGeoFormatManager();
// A new empty list into the result, with the objects appended in order.
unsigned setResultObjects(mzVariantCellS* result, const std::vector<mzIUnknown*>& objects);

}  // namespace teskcore
