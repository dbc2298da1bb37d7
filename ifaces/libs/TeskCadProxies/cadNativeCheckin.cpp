// The native check-in class: construction, its operations, method table
// and registrar.
#include "cadNativeCheckin.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadNativeCheckinC> registerCadNativeCheckin;

typedef cadNativeCheckinC X;
typedef int (X::*bindRootT)(ProxyPtrT<cadScriptingRootC>);
typedef int (X::*setDocumentT)(ProxyPtrT<cadDocumentC>);
typedef mzComVariantArrayC (X::*errorsT)();

objectValueS customParametersForScript(X* checkin) { return objectValueS{checkin->GetCustomParameters()}; }

}  // namespace

cadNativeCheckinC::cadNativeCheckinC() {
    ProxyPtrT<cadObjectFactoryC> factory(new cadObjectFactoryVBSC());
    checkin_ = factory->Build(mzComStringC("iface.cadnativecheckin"));
}

int X::BindToCad(mzComStringC cadName) { return forwardCall<int>(checkin_, "BindToCad", cadName); }
int X::BindToScriptingRoot(ProxyPtrT<cadScriptingRootC> root) {
    return forwardCall<int>(checkin_, "BindToScriptingRoot", variantFromProxy(root));
}
int X::BindToScriptingRoot(mzComVariantC root) { return BindToScriptingRoot(proxyFromVariant<cadScriptingRootC>(root)); }
int X::SetCadDocument(ProxyPtrT<cadDocumentC> document) {
    return forwardCall<int>(checkin_, "SetCadDocument", variantFromProxy(document));
}
int X::SetCadDocument(mzComVariantC document) { return SetCadDocument(proxyFromVariant<cadDocumentC>(document)); }
mzComStringC X::GetCadDocumentName() { return forwardCall<mzComStringC>(checkin_, "GetCadDocumentName"); }
int X::SetCadDocumentName(mzComStringC name) { return forwardCall<int>(checkin_, "SetCadDocumentName", name); }
mzComStringC X::GetModelDefinitionName() { return forwardCall<mzComStringC>(checkin_, "GetModelDefinitionName"); }
int X::SetModelDefinitionName(mzComStringC name) { return forwardCall<int>(checkin_, "SetModelDefinitionName", name); }
mzComStringC X::GetOutputFileName() { return forwardCall<mzComStringC>(checkin_, "GetOutputFileName"); }
int X::SetOutputFileName(mzComStringC name) { return forwardCall<int>(checkin_, "SetOutputFileName", name); }
mzComStringC X::GetTemporaryFilesDirectory() {
    return forwardCall<mzComStringC>(checkin_, "GetTemporaryFilesDirectory");
}
int X::SetTemporaryFilesDirectory(mzComStringC directory) {
    return forwardCall<int>(checkin_, "SetTemporaryFilesDirectory", directory);
}
mzIDispatchC X::GetCustomParameters() { return forwardCall<mzIDispatchC>(checkin_, "GetCustomParameters"); }
int X::SetCustomParameters(mzIDispatchC parameters) {
    return forwardCall<int>(checkin_, "SetCustomParameters", parameters);
}
mzComVariantArrayC X::GetErrors() { return forwardCall<mzComVariantArrayC>(checkin_, "GetErrors"); }
void X::GetErrors(stringListT& errors) {
    stringListT strings = stringListFrom(GetErrors());
    errors = strings;
}
int X::Execute(bool flag) { return forwardCall<int>(checkin_, "Execute", flag); }

const proxyClassInfoS& cadNativeCheckinC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::BindToCad>("BindToCad", 1),
        familyMethod<static_cast<bindRootT>(&X::BindToScriptingRoot)>("BindToScriptingRoot", 1),
        familyMethod<static_cast<setDocumentT>(&X::SetCadDocument)>("SetCadDocument", 1),
        familyMethod<&X::GetCadDocumentName>("GetCadDocumentName", 0),
        familyMethod<&X::SetCadDocumentName>("SetCadDocumentName", 1),
        familyMethod<&X::GetModelDefinitionName>("GetModelDefinitionName", 0),
        familyMethod<&X::SetModelDefinitionName>("SetModelDefinitionName", 1),
        familyMethod<&X::GetOutputFileName>("GetOutputFileName", 0),
        familyMethod<&X::SetOutputFileName>("SetOutputFileName", 1),
        familyMethod<&X::GetTemporaryFilesDirectory>("GetTemporaryFilesDirectory", 0),
        familyMethod<&X::SetTemporaryFilesDirectory>("SetTemporaryFilesDirectory", 1),
        familyMethod<&customParametersForScript>("GetCustomParameters", 0),
        familyMethod<&X::SetCustomParameters>("SetCustomParameters", 1),
        familyMethod<static_cast<errorsT>(&X::GetErrors)>("GetErrors", 0),
        familyMethod<&X::Execute>("Execute", 1),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadNativeCheckinC", methods);
    return info;
}

}  // namespace TeskCadProxies
