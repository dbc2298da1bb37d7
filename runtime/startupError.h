// The fatal start-up message of the core library loader.
#pragma once

// A message box with no owner window, the given text, the caption
// "Fatal TESK Startup Error" and a single OK button.
void showFatalStartupError(const char* text);
