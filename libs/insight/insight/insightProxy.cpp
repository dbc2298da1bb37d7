/*
 * Implements the scripting object over the application's Insight object. Each script method looks
 * Insight up again from application_, makes one or more dispatch calls and maps the outcome to 1
 * or 0. Methods that go through availableInsight log a missing Insight. The credential,
 * developer-log, download and document-state methods use insight() and stay silent. Calls wrapped
 * in guarded turn a _com_error into a logged 0; unwrapped calls let it leave the method. classInfo
 * publishes the twelve methods with their argument counts.
 */
#include "insightProxy.h"

#include "TeskCadCommLog.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// Static object made at load time that registers insightProxyC with the proxy factory.
proxyAutoRegisterT<insightProxyC> registerInsightProxy;

const char* kNotAvailable = "Insight Interface is not available";
// The GetGlobalParameter index read by cachePath; the value is only passed through.
constexpr long kCachePathParameter = 22;

_variant_t bstrOf(const mzComStringC& text) { return seCom::bstr(text.toStdWString().c_str()); }

// An Insight call whose failure is caught: logs the text and answers false.
template <class F>
bool guarded(const char* failureText, F&& call) {
    try {
        call();
        return true;
    } catch (const _com_error&) {
        SE_LOG(5000, mzComStringC(failureText));
        return false;
    }
}

}  // namespace

insightProxyC::insightProxyC(dispatchPtrT app) : application_(std::move(app)) {
    logFrameC frame(__FILE__, __func__, __LINE__, "insightProxyC ctor", 5000);
}

insightProxyC::~insightProxyC() {
    logFrameC frame(__FILE__, __func__, __LINE__, "insightProxyC dtor", 5000);
    // Clears the application pointer inside the log frame, before the members are destroyed.
    application_ = nullptr;
}

const proxyClassInfoS& insightProxyC::classInfo() {
    typedef insightProxyC X;
    using TeskCadProxies::familyMethod;
    // Each entry pairs a script name with its member and argument count; the counts agree with the
    // C++ signatures, e.g. 4 for SetInsightUserNamePassword, and familyTableEnd closes the table.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::FolderExists>("FolderExists", 1),
        familyMethod<&X::FileExists>("FileExists", 1),
        familyMethod<&X::CreateFolder>("CreateFolder", 1),
        familyMethod<&X::GetCachePath>("GetCachePath", 0),
        familyMethod<&X::CheckInActiveDoc>("CheckInActiveDoc", 1),
        familyMethod<&X::CheckInDocument>("CheckInDocument", 1),
        familyMethod<&X::CheckOutDocument>("CheckOutDocument", 1),
        familyMethod<&X::IsInsightSupported>("IsInsightSupported", 0),
        familyMethod<&X::SetInsightUserNamePassword>("SetInsightUserNamePassword", 4),
        familyMethod<&X::EnableDeveloperLog>("EnableDeveloperLog", 1),
        familyMethod<&X::DownloadDocumentFromServer>("DownloadDocumentFromServer", 1),
        familyMethod<&X::setInsightDocumentState>("setInsightDocumentState", 2),
        TeskCadProxies::familyTableEnd,
    };
    // Built once, on the first call, with proxyObjectC as the base record.
    static const proxyClassInfoS info = TeskCadProxies::familyRecord<proxyObjectC>("insightProxyC", methods);
    return info;
}

dispatchPtrT insightProxyC::insight() {
    seCom::needObject(application_.GetInterfacePtr());
    return seCom::getObject(application_, did::application::Insight);
}

dispatchPtrT insightProxyC::availableInsight() {
    dispatchPtrT found = insight();
    if (!found) SE_LOG(5000, mzComStringC(kNotAvailable));
    return found;
}

mzComStringC insightProxyC::cachePath() {
    seCom::needObject(application_.GetInterfacePtr());
    _variant_t value;
    // value is an out-argument filled through the reference; its text form is returned.
    seCom::call(application_, did::application::GetGlobalParameter,
                {seCom::i4(kCachePathParameter), seCom::variantRef(&value)});
    return mzComStringC::fromBstr(seCom::toText(value));
}

// Shared by FolderExists and FileExists: member is the dispatch id to call and failureText the log
// line for a _com_error. A false answer from Insight also gives 0, so 0 cannot tell absent from
// failed.
int insightProxyC::existsOnServer(DISPID member, const char* failureText, const mzComStringC& name) {
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    VARIANT_BOOL exists = VARIANT_FALSE;
    if (!guarded(failureText, [&] { seCom::call(found, member, {bstrOf(name), seCom::boolRef(&exists)}); })) return 0;
    // Any non-zero VARIANT_BOOL counts as yes, not only VARIANT_TRUE.
    return exists != 0 ? 1 : 0;
}

int insightProxyC::FolderExists(mzComStringC folderName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "FolderExists", 5000);
    return existsOnServer(did::insight::FolderExists, "Exception in insight->FolderExists", folderName);
}

int insightProxyC::FileExists(mzComStringC fileName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "FileExists", 5000);
    return existsOnServer(did::insight::FileExists, "Exception in insight->FileExists", fileName);
}

int insightProxyC::CreateFolder(mzComStringC folderName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "CreateFolder", 5000);
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    return guarded("Exception in insight->CreateFolder", [&] {
               // The name goes as a one-element text array after the integer 1; Insight's reply is
               // not read, so 1 means only that the call did not throw.
               seCom::call(found, did::insight::CreateFolder,
                           {seCom::i4(1), seCom::textArray(folderName.toStdWString().c_str())});
           })
               ? 1
               : 0;
}

mzComStringC insightProxyC::GetCachePath() {
    logFrameC frame(__FILE__, __func__, __LINE__, "GetCachePath", 5000);
    return cachePath();
}

int insightProxyC::CheckInActiveDoc(mzComStringC) {
    logFrameC frame(__FILE__, __func__, __LINE__, "CheckInActiveDoc", 5000);
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    mzComStringC name;
    try {
        // The active document type picks the interface to query: assembly types use the assembly
        // document id, every other type the part id.
        long type = seCom::toLong(seCom::get(application_, did::application::ActiveDocumentType));
        dispatchPtrT active = seCom::getObject(application_, did::application::ActiveDocument);
        dispatchPtrT document = seCom::queryDispatch(
            active, isAssemblyType(int(type)) ? SolidEdgeAssembly::IID_AssemblyDocument : SolidEdgePart::IID_PartDocument);
        seCom::needObject(document.GetInterfacePtr());
        name = mzComStringC::fromBstr(seCom::toText(seCom::get(document, did::document::FullName)));
    } catch (const _com_error&) {
        // A drawing or no document: the check-in is asked for an empty name.
    }
    // The check-in runs even when name stayed empty because the lookup above threw.
    return guarded("Exception in insight->CheckInDocumentsToServer", [&] {
               seCom::call(found, did::insight::CheckIn,
                           {seCom::i4(1), seCom::textArray(name.toStdWString().c_str()), seCom::missing()});
           })
               ? 1
               : 0;
}

int insightProxyC::CheckInDocument(mzComStringC fileName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "CheckInDocument", 5000);
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    // The flag guard is held only for the check-in call and ends when the method returns.
    applicationFlagGuardC guard(false, application_);
    return guarded("Exception in insight->CheckInDocumentsToServer", [&] {
               seCom::call(found, did::insight::CheckIn,
                           {seCom::i4(1), seCom::textArray(fileName.toStdWString().c_str()), seCom::missing()});
           })
               ? 1
               : 0;
}

int insightProxyC::CheckOutDocument(mzComStringC fileName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "CheckOutDocument", 5000);
    // A missing Insight also gives 0 here, so it is logged as "does not exist" after the
    // not-available line.
    if (FileExists(fileName) == 0) {
        SE_LOG(5000, fileName + " does not exist");
        return 0;
    }
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    return guarded("Exception in insight->CheckOutDocumentsFromServer", [&] {
               seCom::call(found, did::insight::CheckOut, {seCom::i4(1), seCom::textArray(fileName.toStdWString().c_str())});
           })
               ? 1
               : 0;
}

int insightProxyC::IsInsightSupported() {
    logFrameC frame(__FILE__, __func__, __LINE__, "IsInsightSupported", 5000);
    dispatchPtrT found = availableInsight();
    if (!found) return 0;
    VARIANT_BOOL supported = VARIANT_FALSE;
    // Not guarded: a _com_error from this call leaves the method.
    seCom::call(found, did::insight::Supported, {seCom::boolRef(&supported)});
    return supported != 0 ? 1 : 0;
}

int insightProxyC::SetInsightUserNamePassword(mzComStringC a, mzComStringC b, mzComStringC c, mzComStringC d) {
    // Only the method's name is logged: the texts are credentials.
    logFrameC frame(__FILE__, __func__, __LINE__, "SetInsightUserNamePassword", 5000);
    // insight() rather than availableInsight(), so a missing Insight returns 0 without a log line.
    dispatchPtrT found = insight();
    if (!found) return 0;
    seCom::call(found, did::insight::SetCredentials, {bstrOf(a), bstrOf(b), bstrOf(c), bstrOf(d)});
    return 1;
}

int insightProxyC::EnableDeveloperLog(bool enable) {
    logFrameC frame(__FILE__, __func__, __LINE__, "EnableDeveloperLog", 5000);
    dispatchPtrT found = insight();
    if (!found) return 0;
    _variant_t flag;
    V_VT(&flag) = VT_BOOL;
    V_BOOL(&flag) = enable ? 1 : 0;
    seCom::call(found, did::insight::DeveloperLog, {flag});
    return 1;
}

int insightProxyC::DownloadDocumentFromServer(const mzComStringC& fileName) {
    logFrameC frame(__FILE__, __func__, __LINE__, "DownloadDocumentFromServer", 5000);
    // The cache path is read before Insight is looked up, so it is logged even when Insight is
    // missing.
    mzComStringC localPath = cachePath();
    SE_LOG(5000, mzComStringC("Local Path:") + localPath);
    dispatchPtrT found = insight();
    if (!found) return 0;
    VARIANT_BOOL exists = VARIANT_FALSE;
    seCom::call(found, did::insight::FileExists, {bstrOf(fileName), seCom::boolRef(&exists)});
    // Unlike existsOnServer, only VARIANT_TRUE counts as present here, and the lookup itself is
    // not guarded.
    if (exists != VARIANT_TRUE) {
        SE_LOG(5000, mzComStringC("not found on server"));
        return 0;
    }
    SE_LOG(5000, mzComStringC("File exists on server: ") + fileName);
    _bstr_t local = localPath.toBstr();
    // A separate copy is passed by reference, so Insight can write to it; it is freed after the
    // call whatever the outcome.
    BSTR path = local.copy();
    bool done = guarded("exception on download", [&] {
        seCom::call(found, did::insight::Download,
                    {bstrOf(fileName), seCom::i4(1), seCom::bstrRef(&path), seCom::missing(), seCom::missing(),
                     seCom::missing(), seCom::missing()});
    });
    SysFreeString(path);
    return done ? 1 : 0;
}

int insightProxyC::setInsightDocumentState(const mzComStringC& fileName, int docState) {
    // Insight must be present and FileExists must answer yes before the state is set; the SetState
    // call itself is not guarded.
    return logTracedFrameT(__FILE__, __func__, __LINE__, "setInsightDocumentState(fileName,docState)", 5000, [&]() {
        dispatchPtrT found = insight();
        if (!found) return 0;
        if (FileExists(fileName) == 0) return 0;
        seCom::call(found, did::insight::SetState,
                    {bstrOf(fileName), seCom::i4(docState), seCom::i4(0), seCom::missing(), seCom::missing(), seCom::i4(0),
                     seCom::missing(), seCom::missing()});
        return 1;
    });
}

void createInsightProxy(dispatchPtrT app, mzComPtrT<mzIDispatch>& out) {
    // out is cleared first, so a throw while building leaves it null.
    out = mzComPtrT<mzIDispatch>();
    try {
        insightProxyC* object = new insightProxyC(std::move(app));
        mzComPtrT<mzIUnknown> hold(object);
        mzIDispatchC dispatch(object);
        out = dispatch;
    } catch (...) {
        out = mzComPtrT<mzIDispatch>();
    }
}
