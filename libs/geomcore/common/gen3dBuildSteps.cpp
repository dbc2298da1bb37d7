#include "gen3dBuildSteps.h"

#include "TeskCadSystem.h"
#include "TeskCadWinComUtils.h"
#include "TeskCadXchgRT.h"
#include "gen3dDocumentSave.h"
#include "mzComVariant.h"
#include "seErrors.h"
#include "seOpenDocuments.h"

gen3dTargetS targetOfOptions(const mDocumentCreationOptionsC& opts) {
    gen3dTargetS target;
    target.folder = mzComPathC(TeskCadSystem::resolveEnvironment(creationOptionText(opts, "poolPath")));
    target.fullName = (target.folder + creationOptionText(opts, "FileName")).normalized().toString();
    return target;
}

bool targetPresent(IDispatch* application, const gen3dTargetS& target) {
    seCom::dispatchPtrT loaded;
    bool open = docIsLoaded(application, target.fullName, loaded) != 0;
    return open || TeskCadSystem::fileExists(target.fullName);
}

namespace {

// A component of a file name that Windows takes for a device whatever the
// folder: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with
// or without an extension; trailing dots and blanks do not count, nor do
// blanks before the extension.
bool namesDevice(std::wstring component) {
    while (!component.empty() && (component.back() == L'.' || component.back() == L' ')) component.pop_back();
    component = component.substr(0, component.find(L'.'));
    while (!component.empty() && component.back() == L' ') component.pop_back();
    for (wchar_t& c : component)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (component == device) return true;
    return component.size() == 4 && (component.compare(0, 3, L"COM") == 0 || component.compare(0, 3, L"LPT") == 0) &&
           component[3] >= L'1' && component[3] <= L'9';
}

}  // namespace

void checkTargetFileName(const mzComStringC& fileName) {
    std::wstring name = fileName.toStdWString();
    bool leaves = name.find(L':') != std::wstring::npos || (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
    bool device = false;
    size_t start = 0;
    while (!leaves && start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, L"..") == 0) leaves = true;
        if (namesDevice(name.substr(start, end - start))) device = true;
        start = end + 1;
    }
    if (leaves) throw errorC(mzComStringC("file name leaves the target folder: ") + fileName);
    if (device) throw errorC(mzComStringC("file name names a device: ") + fileName);
}

void runCreationCallback(const mDocumentCreationOptionsC& opts, const char* key, metaTreePtrT node,
                         IDispatch* document, const char* abortText) {
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    mzIDispatchC proxy = TeskCadWin::createScriptingProxy(document);
    bool done = TeskCadXchg::executeCallbackIgnoreResult(creationOptionText(opts, key), node, proxy, result, exception);
    bool truth = true;
    bool answeredFalse = !result.isEmpty() && result.toBool(&truth) == 0 && !truth;
    if (done && !answeredFalse) return;
    if (exception) throw exception;
    throw errorC(mzComStringC(abortText));
}
