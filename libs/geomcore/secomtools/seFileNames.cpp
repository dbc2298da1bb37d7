/*
 * Screens file names built for a target folder. Rooted names and any colon are refused outright,
 * and each component is checked for a ".." step or a device name.
 */
#include "seFileNames.h"

#include "seErrors.h"

// Example: "com1 .txt. " loses its trailing dot and blank, then everything from the first dot,
// then the blank before that dot; after upper-casing, "COM1" matches.
bool fileNameNamesDevice(std::wstring component) {
    while (!component.empty() && (component.back() == L'.' || component.back() == L' ')) component.pop_back();
    component = component.substr(0, component.find(L'.'));
    while (!component.empty() && component.back() == L' ') component.pop_back();
    for (wchar_t& c : component)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (component == device) return true;
    return component.size() == 4 && (component.compare(0, 3, L"COM") == 0 || component.compare(0, 3, L"LPT") == 0) &&
           component[3] >= L'1' && component[3] <= L'9';
}

void checkTargetFileName(const mzComStringC& fileName) {
    std::wstring name = fileName.toStdWString();
    bool leaves = name.find(L':') != std::wstring::npos || (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
    bool device = false;
    size_t start = 0;
    // start <= size also visits the empty component after a trailing separator. The walk ends at
    // the first "..", and a leaving name is refused before a device name.
    while (!leaves && start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, L"..") == 0) leaves = true;
        if (fileNameNamesDevice(name.substr(start, end - start))) device = true;
        start = end + 1;
    }
    if (leaves) throw errorC(mzComStringC("file name leaves the target folder: ") + fileName);
    if (device) throw errorC(mzComStringC("file name names a device: ") + fileName);
}
