#include "startupError.h"

#include <windows.h>

#include "startupRegistrations.h"

void showFatalStartupError(const char* text) {
    // Inside the library's attach the loader lock is held: a message box
    // there runs a modal loop that can wait on the lock and hang the host.
    // The text is kept and shown by the first entry point called later.
    if (moduleAttachInProgress()) {
        OutputDebugStringA(text ? text : "");
        keepStartupErrorForLater(text);
        return;
    }
    MessageBoxA(nullptr, text ? text : "", "Fatal TESK Startup Error", MB_OK);
}
