// The check-in of a CAD document to document management, carried out by a
// script object that the object factory builds under the name
// "iface.cadnativecheckin".
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadNativeCheckinC : public familyInterfaceT<cadNativeCheckinC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // Builds the script object through a new object factory; throws when
    // the factory fails ("iface.cadobjectfactory" unavailable included).
    cadNativeCheckinC();

    int BindToCad(mzComStringC cadName);
    int BindToScriptingRoot(ProxyPtrT<cadScriptingRootC> root);
    int BindToScriptingRoot(mzComVariantC root);
    int SetCadDocument(ProxyPtrT<cadDocumentC> document);
    int SetCadDocument(mzComVariantC document);
    mzComStringC GetCadDocumentName();
    int SetCadDocumentName(mzComStringC name);
    mzComStringC GetModelDefinitionName();
    int SetModelDefinitionName(mzComStringC name);
    mzComStringC GetOutputFileName();
    int SetOutputFileName(mzComStringC name);
    mzComStringC GetTemporaryFilesDirectory();
    int SetTemporaryFilesDirectory(mzComStringC directory);
    // The answer must hold an object.
    mzIDispatchC GetCustomParameters();
    int SetCustomParameters(mzIDispatchC parameters);
    mzComVariantArrayC GetErrors();
    // The same list as strings ("" for an element that is no string).
    void GetErrors(stringListT& errors);
    int Execute(bool flag);

private:
    mzIDispatchC checkin_;
};

}  // namespace TeskCadProxies
