// Searches for the attributes of a CAD object ("iface.cadattributeutils"):
// direct or recursive, optionally by name and by two or three filter
// values, and the combined attributes of a model representation.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

typedef ProxyPtrT<cadObjectC> cadObjectPtrT;

class cadAttributeUtilsC : public familyInterfaceT<cadAttributeUtilsC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComVariantArrayC GetAttributes(cadObjectPtrT object) = 0;
    virtual mzComVariantArrayC GetAttributesRecursive(cadObjectPtrT object) = 0;
    virtual mzComVariantArrayC GetAttributesFiltered(cadObjectPtrT object, int first, int second) = 0;
    virtual mzComVariantArrayC GetAttributesFilteredRecursive(cadObjectPtrT object, int first, int second) = 0;
    virtual mzComVariantArrayC GetAttributesFiltered(cadObjectPtrT object, int first, int second, int third) = 0;
    virtual mzComVariantArrayC GetAttributesFilteredRecursive(cadObjectPtrT object, int first, int second,
                                                              int third) = 0;
    virtual mzComVariantArrayC GetAttributesByName(cadObjectPtrT object, mzComStringC name) = 0;
    virtual mzComVariantArrayC GetAttributesByNameRecursive(cadObjectPtrT object, mzComStringC name) = 0;
    virtual mzComVariantArrayC GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name, int first,
                                                           int second) = 0;
    virtual mzComVariantArrayC GetAttributesByNameFilteredRecursive(cadObjectPtrT object, mzComStringC name,
                                                                    int first, int second) = 0;
    virtual mzComVariantArrayC GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name, int first,
                                                           int second, int third) = 0;
    virtual mzComVariantArrayC GetAttributesByNameFilteredRecursive(cadObjectPtrT object, mzComStringC name,
                                                                    int first, int second, int third) = 0;
    virtual mzComVariantArrayC GetModelRepresentationAttributesCombined(
        ProxyPtrT<cadModelRepresentationC> representation, int first, int second) = 0;
};

// The wrapper on the attribute component. The object goes as an object
// value (one without object for null), then the name and filters; an
// answer that is no list gives an empty list, without failure.
class cadAttributeUtilsVBSC : public cadAttributeUtilsC {
public:
    explicit cadAttributeUtilsVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    // On a new "iface.cadattributeutils"; on a null dispatch when it cannot
    // be created (every call then fails).
    cadAttributeUtilsVBSC() : dispatch_(createComponentDispatch(mzComStringC("iface.cadattributeutils"))) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComVariantArrayC GetAttributes(cadObjectPtrT object) override;
    mzComVariantArrayC GetAttributesRecursive(cadObjectPtrT object) override;
    mzComVariantArrayC GetAttributesFiltered(cadObjectPtrT object, int first, int second) override;
    mzComVariantArrayC GetAttributesFilteredRecursive(cadObjectPtrT object, int first, int second) override;
    mzComVariantArrayC GetAttributesFiltered(cadObjectPtrT object, int first, int second, int third) override;
    mzComVariantArrayC GetAttributesFilteredRecursive(cadObjectPtrT object, int first, int second,
                                                      int third) override;
    mzComVariantArrayC GetAttributesByName(cadObjectPtrT object, mzComStringC name) override;
    mzComVariantArrayC GetAttributesByNameRecursive(cadObjectPtrT object, mzComStringC name) override;
    mzComVariantArrayC GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name, int first,
                                                   int second) override;
    mzComVariantArrayC GetAttributesByNameFilteredRecursive(cadObjectPtrT object, mzComStringC name, int first,
                                                            int second) override;
    mzComVariantArrayC GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name, int first, int second,
                                                   int third) override;
    mzComVariantArrayC GetAttributesByNameFilteredRecursive(cadObjectPtrT object, mzComStringC name, int first,
                                                            int second, int third) override;
    mzComVariantArrayC GetModelRepresentationAttributesCombined(ProxyPtrT<cadModelRepresentationC> representation,
                                                                int first, int second) override;

protected:
    template <class... A>
    mzComVariantArrayC search(const char* method, const A&... arguments);

    mzIDispatchC dispatch_;
};

// Null for null, the native utilities themselves, else a new wrapper.
template <>
ProxyPtrT<cadAttributeUtilsC> proxyFromDispatch<cadAttributeUtilsC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
