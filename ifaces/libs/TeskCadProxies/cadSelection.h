// One interactive selection as the catalog's scripts see it: the selected
// object, a point, the component path (as text, as a list and as a matrix),
// the model representation it was made in, and a highlight switch. All of
// it lives in the catalog's object and is read and written there on every
// call.
#pragma once

#include <windows.h>

#include "cadProxyDecls.h"

// The Windows headers make GetObject a macro; here it is the operation.
#ifdef GetObject
#undef GetObject
#endif

namespace TeskCadProxies {

class cadSelectionC : public familyInterfaceT<cadSelectionC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual bool IsValid() = 0;
    virtual mzComStringC GetObjectType() = 0;
    virtual mzComStringC ToString() = 0;
    virtual ProxyPtrT<cadModelRepresentationC> GetContext() = 0;
    virtual int SetContext(ProxyPtrT<cadModelRepresentationC> context) = 0;
    virtual mzComStringC GetComponentPath() = 0;
    virtual mzComVariantArrayC GetComponentPathList() = 0;
    virtual int SetComponentPath(const mzComStringC& path) = 0;
    virtual int SetComponentPathList(const mzComVariantArrayC& pathList) = 0;
    virtual ProxyPtrT<cadObjectC> GetObject() = 0;
    virtual int SetObject(ProxyPtrT<cadObjectC> object) = 0;
    virtual vectorC3d<double> GetPoint() = 0;
    virtual int SetPoint(const vectorC3d<double>& point) = 0;
    virtual int SetHighlight(bool highlight) = 0;
    virtual matrixC4x4<double> GetComponentPathMatrix() = 0;
};

// Every operation, IsValid, GetObjectType and ToString included, is one
// call of its own name on the catalog's selection.
template <class T = cadSelectionC>
class cadSelectionVBST : public T {
public:
    explicit cadSelectionVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    bool IsValid() override { return forwardCall<bool>(dispatch_, "IsValid"); }
    mzComStringC GetObjectType() override { return forwardCall<mzComStringC>(dispatch_, "GetObjectType"); }
    mzComStringC ToString() override { return forwardCall<mzComStringC>(dispatch_, "ToString"); }
    // An object of another type than a model representation throws
    // "Unknown Dispatch Type"; an answer without object gives null.
    ProxyPtrT<cadModelRepresentationC> GetContext() override {
        return forwardProxy<cadModelRepresentationC>(dispatch_, "GetContext");
    }
    int SetContext(ProxyPtrT<cadModelRepresentationC> context) override {
        return forwardCall<int>(dispatch_, "SetContext", variantFromProxy(context));
    }
    mzComStringC GetComponentPath() override { return forwardCall<mzComStringC>(dispatch_, "GetComponentPath"); }
    mzComVariantArrayC GetComponentPathList() override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetComponentPathList");
    }
    int SetComponentPath(const mzComStringC& path) override {
        return forwardCall<int>(dispatch_, "SetComponentPath", path);
    }
    int SetComponentPathList(const mzComVariantArrayC& pathList) override {
        return forwardCall<int>(dispatch_, "SetComponentPathList", mzComVariantArrayC(pathList));
    }
    // The object by the central converter, whatever its kind.
    ProxyPtrT<cadObjectC> GetObject() override {
        return forwardProxy<cadObjectC>(dispatch_, "GetObject");
    }
    int SetObject(ProxyPtrT<cadObjectC> object) override {
        return forwardCall<int>(dispatch_, "SetObject", variantFromProxy(object));
    }
    // An answer without a vector gives (0, 0, 0).
    vectorC3d<double> GetPoint() override { return forwardVector(dispatch_, "GetPoint"); }
    int SetPoint(const vectorC3d<double>& point) override {
        return forwardCall<int>(dispatch_, "SetPoint", variantFromVector(point));
    }
    // The switch goes as the int 1 or 0.
    int SetHighlight(bool highlight) override { return forwardCall<int>(dispatch_, "SetHighlight", highlight); }
    // An answer without a matrix gives the all-zero matrix.
    matrixC4x4<double> GetComponentPathMatrix() override {
        return forwardMatrix(dispatch_, "GetComponentPathMatrix");
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native selection itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionC> proxyFromDispatch<cadSelectionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
