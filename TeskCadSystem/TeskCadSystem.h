// File-system and environment functions that the builders, the exchange
// layer and the add-in shell call by name: testing, copying and deleting
// files, the name and path of this library, expanding variable references
// through the core library's resolver, and translating a text in the context
// of this library. Each function traces its argument and result at level
// 5000 on the channel "tarvenn.codetrack"; the trace text is built only when
// the channel lets such a record through.
#pragma once

#include "mzComString.h"

namespace TeskCadSystem {

// The path exists and is a file.
bool fileExists(const mzComStringC& path);
// The path exists and is a directory.
bool pathExists(const mzComStringC& path);
// Copies the file source to target; true when copied.
bool copyFile(const mzComStringC& source, const mzComStringC& target);
// Deletes the file; true when deleted.
bool deleteFile(const mzComStringC& file);

// The file name of this library, and its full file path (file name included).
mzComStringC currentModulName();
mzComStringC currentModulPath();

// The text with its variable references expanded by the core library's
// resolver service from all its sources. Without the service (after the
// fatal message "Error Load Service:getResolverService") the empty text.
mzComStringC resolveEnvironment(const mzComStringC& text);

// The text translated in the translation context named by currentModulName.
mzComStringC translateString(const mzComStringC& text);

}  // namespace TeskCadSystem
