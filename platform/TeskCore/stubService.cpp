/*
 * Formats a report naming a service and operation number, then writes it to stderr and the
 * debugger output.
 */
#include "stubService.h"

#include <windows.h>

#include <cstdio>

namespace teskcore {

void reportMissing(const char* service, int slot) {
    char text[200];
    std::snprintf(text, sizeof text, "TeskCore stand-in: %s operation %d is not offered\n", service, slot);
    std::fputs(text, stderr);
    OutputDebugStringA(text);
}

}  // namespace teskcore
