// The defining data of a model's feature: its feature type, status, groups
// and patterns, the model representation that owns it and its geometry.
// Five kinds add the data of their kind (axis, coordinate system, plane,
// component, import); a feature definition of no special kind is a plain
// cadFeatureDefinitionC.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

// The feature type of a feature definition of no special kind.
constexpr const char* unknownFeatureType = "cadUnknownFeatureDefinitionC";

class cadFeatureDefinitionC : public familyInterfaceT<cadFeatureDefinitionC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetFeatureType() = 0;
    virtual int GetFeatureStatus() = 0;
    virtual ProxyPtrT<cadModelRepresentationC> GetOwner() = 0;
    virtual bool IsGrouped() = 0;
    virtual mzComVariantArrayC GetGroupNames() = 0;
    virtual bool IsPatterned() = 0;
    virtual mzComVariantArrayC GetPatternNames() = 0;
    virtual ProxyPtrT<cadFeatureDefinitionGeometryC> GetGeometry() = 0;
};

// The feature-definition level: the type comes from the script; the eight
// operations are forwarded. Complete for cadFeatureDefinitionC itself.
template <class T = cadFeatureDefinitionC>
class cadFeatureDefinitionVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;

    mzComStringC GetFeatureType() override { return forwardCall<mzComStringC>(this->dispatch_, "GetFeatureType"); }
    int GetFeatureStatus() override { return forwardCall<int>(this->dispatch_, "GetFeatureStatus"); }
    ProxyPtrT<cadModelRepresentationC> GetOwner() override {
        return proxyFromVariant<cadModelRepresentationC>(forwardCall<mzComVariantC>(this->dispatch_, "GetOwner"));
    }
    bool IsGrouped() override { return forwardCall<bool>(this->dispatch_, "IsGrouped"); }
    mzComVariantArrayC GetGroupNames() override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetGroupNames");
    }
    bool IsPatterned() override { return forwardCall<bool>(this->dispatch_, "IsPatterned"); }
    mzComVariantArrayC GetPatternNames() override {
        return forwardCall<mzComVariantArrayC>(this->dispatch_, "GetPatternNames");
    }
    ProxyPtrT<cadFeatureDefinitionGeometryC> GetGeometry() override {
        return proxyFromVariant<cadFeatureDefinitionGeometryC>(
            forwardCall<mzComVariantC>(this->dispatch_, "GetGeometry"));
    }
};

// Throws cadExceptionC "Unknown Feature Type".
[[noreturn]] void throwUnknownFeatureType();

// Null for null, the native X behind the dispatch when there is one; else
// "GetObjectType" must answer exactly "cadFeatureDefinitionC" ("Unknown
// Dispatch Type" otherwise) and "GetFeatureType" exactly featureType
// ("Unknown Feature Type" otherwise), and a new wrapper W is made. Both are
// asked anew at every call.
template <class X, class W>
ProxyPtrT<X> featureKindFromDispatch(const mzIDispatchC& dispatch, const char* featureType) {
    ProxyPtrT<X> result;
    if (!dispatch) return result;
    result.queryFrom(dispatch);
    if (result) return result;
    if (askTypeName(dispatch, "GetObjectType") != mzComStringC("cadFeatureDefinitionC")) throwUnknownDispatchType();
    if (askTypeName(dispatch, "GetFeatureType") != mzComStringC(featureType)) throwUnknownFeatureType();
    result = new W(dispatch);
    return result;
}

// Null for null, the native feature definition (of any kind) itself; else
// the object type must be "cadFeatureDefinitionC" ("Unknown Dispatch Type")
// and the feature type picks the plain wrapper or the kind's converter
// ("Unknown Feature Type" for a type without row).
template <>
ProxyPtrT<cadFeatureDefinitionC> proxyFromDispatch<cadFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
