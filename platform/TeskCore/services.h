// The service objects of the core library stand-in.
#pragma once

#include "stubService.h"
#include "tesk/variantService.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tesk/binaryService.h"
#include "tesk/engineService.h"
#include "tesk/logService.h"
#include "tesk/dataStreamService.h"
#include "tesk/envService.h"
#include "tesk/fileService.h"
#include "tesk/pathService.h"
#include "tesk/resolverService.h"
#include "tesk/textStreamService.h"

namespace teskcore {

// The call by name of the add-in's dispatch objects and of the stand-in's
// components (slot 3 after the three of mzIUnknown; reference parameters
// pass as pointers). External linkage: objects of this shape are built in
// other modules, which the compiler must not rule out.
struct dispatchLikeI : mzIUnknown {
    virtual unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                                  mzVariantCellS* result, mzIUnknown** exception) = 0;  // 3
};

mzIStringService* theStringService();
mzIVariantService* theVariantService();
mzIVariantArrayService* theVariantArrayService();
// A new script symbol reference (class "MZSCR.Symbol"), count 0.
mzIUnknown* newScriptSymbol();
int liveStringCount();
// How many strings have been made from 8-bit text so far.
int stringsMadeFromBytes();
// How many string objects have been made so far (a count that only grows).
int stringObjectsMade();

// Value services: binary data, data streams, paths, files, environment,
// text streams and the resolver.
mzIBinaryService* theBinaryService();
mzIDataStreamService* theDataStreamService();
mzIPathService2* thePathService();
mzIFileService* theFileService();
mzIEnvService* theEnvService();
mzITextStreamService* theTextStreamService();
mzIResolverService* theResolverService();

// Texts of string cells, for the services that take and give strings: the
// text of a cell (empty for a null cell or handle), and a cell's new text
// (a cell with a null handle receives a new handle, owned by its holder).
std::wstring cellText(const mzStringCellS* cell);
unsigned setCellText(mzStringCellS* cell, const std::wstring& text);

// The text behind a string handle (null for a null handle), and the string
// a variant holds (null when it holds another kind): both without a copy,
// valid while the handle lives unchanged.
const std::wstring* stringText(mzStrH h);
mzStrH heldString(mzVarH h);
// The elements of a variant list in place (null for a null handle).
const std::vector<mzVarH>* listElements(mzVarArrH h);

// The bytes behind a binary handle (null for a null handle), and a new
// binary handle holding the given bytes.
std::vector<uint8_t>* binaryBytes(mzBinH h);
mzBinH newBinary(std::vector<uint8_t> bytes);

// The text behind a path handle (null for a null handle).
std::wstring* pathText(mzPathH h);

// Objects of the value services alive now, one atomic counter per kind: the
// counting sits on every value made or freed, so it takes no lock.
enum class valueKindE { binary, stream, path, file, env, textstream, variant, variantlist, symbol, kinds };
void countValue(valueKindE kind, int delta);
// By the kind's name ("binary", "stream", "path", "file", "env",
// "textstream", "variant", "variantlist", "symbol"); 0 for any other name.
int liveValueCount(const char* kind);

// The object engine (process lifetime) and the log service.
mzIComEngineRemote* theEngine();
mzILogService* theLogService();
// The export "mzComGetEngineRemote": stores the engine with an added
// reference; 0 when stored (a test switch makes it fail).
unsigned engineExport(mzIUnknown** cell);

}  // namespace teskcore
