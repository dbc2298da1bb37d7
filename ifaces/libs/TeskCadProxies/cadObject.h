// The root of the CAD object model: every object has its scripting root, a
// type name, validity, a name and attributes, and a default text. Its
// wrapper level cadObjectVBST<T> is the lowest level of every model-object
// wrapper.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadObjectC : public familyInterfaceT<cadObjectC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual ProxyPtrT<cadScriptingRootC> GetScriptingRoot() = 0;
    // The type, "{ Valid: ", 1 or 0, ", Name: ", the name and " }"; asks
    // GetName, IsValid and GetObjectType in this order.
    virtual mzComStringC ToString();
    virtual mzComStringC GetObjectType() = 0;
    virtual bool IsValid() = 0;
    virtual mzComStringC GetName() = 0;
    virtual mzComVariantArrayC GetAttributes() = 0;
    virtual mzComVariantArrayC GetAttributesFilteredByFlags(int first, int second, int third) = 0;
    virtual mzComVariantArrayC GetAttributesFilteredByName(mzComStringC name) = 0;
    // The new attribute; null when the answer is no attribute.
    virtual ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int first, int second, mzComVariantC value,
                                                  mzIDispatchC object) = 0;
    virtual ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int first, int second, mzComVariantC value) = 0;
};

// An attribute from a script's answer: the object model's converter, its
// result kept only when it is an attribute.
ProxyPtrT<cadAttributeC> attributeFromVariant(const mzComVariantC& value);

// The object level: forwards the object operations by name; the type is
// "cadObjectC" without a call (the levels above ask the script).
template <class T>
class cadObjectVBST : public T {
public:
    explicit cadObjectVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    ProxyPtrT<cadScriptingRootC> GetScriptingRoot() override {
        return proxyFromVariant<cadScriptingRootC>(forwardCall<mzComVariantC>(dispatch_, "GetScriptingRoot"));
    }
    mzComStringC GetObjectType() override { return mzComStringC("cadObjectC"); }
    bool IsValid() override { return forwardCall<bool>(dispatch_, "IsValid"); }
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    mzComVariantArrayC GetAttributes() override { return forwardCall<mzComVariantArrayC>(dispatch_, "GetAttributes"); }
    mzComVariantArrayC GetAttributesFilteredByFlags(int first, int second, int third) override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetAttributesFilteredByFlags", first, second, third);
    }
    mzComVariantArrayC GetAttributesFilteredByName(mzComStringC name) override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetAttributesFilteredByName", name);
    }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int first, int second, mzComVariantC value,
                                          mzIDispatchC object) override {
        return attributeFromVariant(
            forwardCall<mzComVariantC>(dispatch_, "AddAttribute", name, first, second, value, object));
    }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int first, int second, mzComVariantC value) override {
        return attributeFromVariant(forwardCall<mzComVariantC>(dispatch_, "AddAttribute", name, first, second, value));
    }

protected:
    mzIDispatchC dispatch_;
};

// Asks a level above the object level's type from the script.
template <class Level>
class askedTypeT : public Level {
public:
    using Level::Level;
    mzComStringC GetObjectType() override { return forwardCall<mzComStringC>(this->dispatch_, "GetObjectType"); }
};

// Null for null, the native object itself, else the type the object
// answers to "GetObjectType" picks the class's converter ("Unknown Dispatch
// Type" for a name without row).
template <>
ProxyPtrT<cadObjectC> proxyFromDispatch<cadObjectC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
