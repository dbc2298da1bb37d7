#include "startupError.h"

#include <windows.h>

void showFatalStartupError(const char* text) {
    MessageBoxA(nullptr, text ? text : "", "Fatal TESK Startup Error", MB_OK);
}
