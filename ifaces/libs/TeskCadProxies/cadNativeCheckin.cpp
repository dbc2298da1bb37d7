// The native check-in class: construction, its operations, method table
// and registrar.
#include "cadNativeCheckin.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// A namespace-scope registrar object for the class; being at namespace scope, it is constructed
// once during static initialization.
proxyAutoRegisterT<cadNativeCheckinC> registerCadNativeCheckin;

// Member-pointer types that pick one overload for the method table: BindToScriptingRoot and
// SetCadDocument also take a variant, and GetErrors also fills a list, so a bare &checkinT::Name
// would be ambiguous.
typedef cadNativeCheckinC checkinT;
typedef int (checkinT::*bindRootT)(ProxyPtrT<cadScriptingRootC>);
typedef int (checkinT::*setDocumentT)(ProxyPtrT<cadDocumentC>);
typedef mzComVariantArrayC (checkinT::*errorsT)();

// Stands in for GetCustomParameters in the table, wrapping the forwarded dispatch in objectValueS
// so the script receives it as an object value.
objectValueS customParametersForScript(checkinT* checkin) { return objectValueS{checkin->GetCustomParameters()}; }

}  // namespace

// The factory proxy is local and lives only for this constructor; only the built object is kept in
// checkin_, which every operation below forwards to.
cadNativeCheckinC::cadNativeCheckinC() {
    ProxyPtrT<cadObjectFactoryC> factory(new cadObjectFactoryVBSC());
    checkin_ = factory->Build(mzComStringC("iface.cadnativecheckin"));
}

// Each operation calls the script member of the same name on checkin_ and converts its answer to
// the declared type with forwardCall; the int results pass through as the script gives them.
int checkinT::BindToCad(mzComStringC cadName) { return forwardCall<int>(checkin_, "BindToCad", cadName); }
int checkinT::BindToScriptingRoot(ProxyPtrT<cadScriptingRootC> root) {
    // Proxies go to the script as variants made by variantFromProxy, so the script receives an
    // object rather than the C++ pointer.
    return forwardCall<int>(checkin_, "BindToScriptingRoot", variantFromProxy(root));
}
// The variant form converts to a proxy first and reuses the proxy form, so the value becomes a
// proxy and then a variant again before it is sent.
int checkinT::BindToScriptingRoot(mzComVariantC root) { return BindToScriptingRoot(proxyFromVariant<cadScriptingRootC>(root)); }
int checkinT::SetCadDocument(ProxyPtrT<cadDocumentC> document) {
    return forwardCall<int>(checkin_, "SetCadDocument", variantFromProxy(document));
}
int checkinT::SetCadDocument(mzComVariantC document) { return SetCadDocument(proxyFromVariant<cadDocumentC>(document)); }
mzComStringC checkinT::GetCadDocumentName() { return forwardCall<mzComStringC>(checkin_, "GetCadDocumentName"); }
int checkinT::SetCadDocumentName(mzComStringC name) { return forwardCall<int>(checkin_, "SetCadDocumentName", name); }
mzComStringC checkinT::GetModelDefinitionName() { return forwardCall<mzComStringC>(checkin_, "GetModelDefinitionName"); }
int checkinT::SetModelDefinitionName(mzComStringC name) { return forwardCall<int>(checkin_, "SetModelDefinitionName", name); }
mzComStringC checkinT::GetOutputFileName() { return forwardCall<mzComStringC>(checkin_, "GetOutputFileName"); }
int checkinT::SetOutputFileName(mzComStringC name) { return forwardCall<int>(checkin_, "SetOutputFileName", name); }
mzComStringC checkinT::GetTemporaryFilesDirectory() {
    return forwardCall<mzComStringC>(checkin_, "GetTemporaryFilesDirectory");
}
int checkinT::SetTemporaryFilesDirectory(mzComStringC directory) {
    return forwardCall<int>(checkin_, "SetTemporaryFilesDirectory", directory);
}
mzIDispatchC checkinT::GetCustomParameters() { return forwardCall<mzIDispatchC>(checkin_, "GetCustomParameters"); }
int checkinT::SetCustomParameters(mzIDispatchC parameters) {
    return forwardCall<int>(checkin_, "SetCustomParameters", parameters);
}
mzComVariantArrayC checkinT::GetErrors() { return forwardCall<mzComVariantArrayC>(checkin_, "GetErrors"); }
// Built on the array form; converting into a local first leaves the caller's list as it was if the
// conversion throws.
void checkinT::GetErrors(stringListT& errors) {
    stringListT strings = stringListFrom(GetErrors());
    errors = strings;
}
int checkinT::Execute(bool flag) { return forwardCall<int>(checkin_, "Execute", flag); }

const proxyClassInfoS& cadNativeCheckinC::classInfo() {
    // Each entry pairs a script name with its argument count; the variant overloads have no
    // entries, and GetCustomParameters goes through customParametersForScript.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&checkinT::BindToCad>("BindToCad", 1),
        familyMethod<static_cast<bindRootT>(&checkinT::BindToScriptingRoot)>("BindToScriptingRoot", 1),
        familyMethod<static_cast<setDocumentT>(&checkinT::SetCadDocument)>("SetCadDocument", 1),
        familyMethod<&checkinT::GetCadDocumentName>("GetCadDocumentName", 0),
        familyMethod<&checkinT::SetCadDocumentName>("SetCadDocumentName", 1),
        familyMethod<&checkinT::GetModelDefinitionName>("GetModelDefinitionName", 0),
        familyMethod<&checkinT::SetModelDefinitionName>("SetModelDefinitionName", 1),
        familyMethod<&checkinT::GetOutputFileName>("GetOutputFileName", 0),
        familyMethod<&checkinT::SetOutputFileName>("SetOutputFileName", 1),
        familyMethod<&checkinT::GetTemporaryFilesDirectory>("GetTemporaryFilesDirectory", 0),
        familyMethod<&checkinT::SetTemporaryFilesDirectory>("SetTemporaryFilesDirectory", 1),
        familyMethod<&customParametersForScript>("GetCustomParameters", 0),
        familyMethod<&checkinT::SetCustomParameters>("SetCustomParameters", 1),
        familyMethod<static_cast<errorsT>(&checkinT::GetErrors)>("GetErrors", 0),
        familyMethod<&checkinT::Execute>("Execute", 1),
        familyTableEnd,
    };
    // The record is built once, on the first call, with proxyObjectC as the family given.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadNativeCheckinC", methods);
    return info;
}

}  // namespace TeskCadProxies
