// The file names a build makes from catalog data (targets, family members,
// drafts, exports): every one goes through the same check, so that none
// reaches a Windows device or a folder outside the target folder.
#pragma once

#include <string>

#include "mzComString.h"

// A component of a file name that Windows takes for a device whatever the
// folder: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9, LPT1 to LPT9,
// in any case, with or without an extension; trailing dots and blanks do
// not count, nor do blanks before the extension.
bool fileNameNamesDevice(std::wstring component);

// A "FileName" that is rooted (a drive, a UNC name, a leading separator),
// holds a colon or has a ".." component would be written outside the
// target folder: errorC "file name leaves the target folder: " + the name.
// A component that names a device (fileNameNamesDevice) would reach the
// device instead of a file, and a test of the file's existence answers
// true for it: errorC "file name names a device: " + the name.
void checkTargetFileName(const mzComStringC& fileName);
