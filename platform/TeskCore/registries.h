// The engine's registries of resource bundles and translation domains
// ("mzIResourceRegistry", "mzITranslationRegistry"), answered by the engine
// object, and the engine's call log in which they record every call.
#pragma once

#include <string>

#include "tesk/engineService.h"

namespace teskcore {

// The registries (process lifetime).
mzIUnknown* theResourceRegistry();
mzIUnknown* theTranslationRegistry();

// Appends a call to the engine's call log.
void recordEngineCall(const char* operation, const void* argument, const std::wstring& text, unsigned result);

}  // namespace teskcore
