// One attribute of a CAD object: a value with a class code, a type code and
// a read-only flag.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadAttributeC : public familyInterfaceT<cadAttributeC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual int GetAttributeClass() = 0;
    virtual int GetAttributeType() = 0;
    virtual bool IsReadOnly() = 0;
    virtual mzComVariantC GetValue() = 0;
    virtual int SetValue(mzComVariantC value) = 0;
};

template <class T = cadAttributeC>
class cadAttributeVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;

    int GetAttributeClass() override { return forwardCall<int>(this->dispatch_, "GetAttributeClass"); }
    int GetAttributeType() override { return forwardCall<int>(this->dispatch_, "GetAttributeType"); }
    bool IsReadOnly() override { return forwardCall<bool>(this->dispatch_, "IsReadOnly"); }
    mzComVariantC GetValue() override { return forwardCall<mzComVariantC>(this->dispatch_, "GetValue"); }
    int SetValue(mzComVariantC value) override { return forwardCall<int>(this->dispatch_, "SetValue", value); }
};

// Null for null, the native attribute itself, else a new wrapper when the
// object's type is exactly "cadAttributeC" ("Unknown Dispatch Type"
// otherwise).
template <>
ProxyPtrT<cadAttributeC> proxyFromDispatch<cadAttributeC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
