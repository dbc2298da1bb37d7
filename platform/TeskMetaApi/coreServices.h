// The core library's string and variant services as this library uses them:
// every string crossing the interface is a string cell of the string service.
#pragma once

#include <string>

#include "tesk/variantService.h"

namespace metatree {

mzIStringService* stringService();
mzIVariantService* variantService();

// The text of a string cell (a null handle reads as empty).
std::wstring readCell(const mzStringCellS& cell);
// Stores text into a caller's cell, creating the handle when it is null.
bool writeCell(mzStringCellS& cell, const std::wstring& text);
// Appends text to a caller's cell, creating the handle when it is null.
bool appendCell(mzStringCellS& cell, const std::wstring& text);

}  // namespace metatree
