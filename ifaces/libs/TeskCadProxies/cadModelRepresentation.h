// A model representation: one representation of a model definition (its
// owner) with its family-table member, level-of-detail and view names and
// its type; it holds features, components and named groups, exports and
// regenerates, and creates reference geometry and import features.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

// The table in cadModelRepresentation.cpp maps script names onto these pure virtuals, and
// cadModelRepresentationVBST implements each one by forwarding to the script object.
class cadModelRepresentationC : public familyInterfaceT<cadModelRepresentationC, cadObjectC> {
public:
    // Returns the record built once in cadModelRepresentation.cpp from function-local statics.
    static const proxyClassInfoS& classInfo();

    // The wrapper turns the script's answer into a model-definition proxy with proxyFromVariant.
    virtual ProxyPtrT<cadModelDefinitionC> GetOwner() = 0;
    // The catalog's lists as they came.
    virtual mzComVariantArrayC GetFeatures() = 0;
    // Returns the general cadObjectC type, not a feature-definition type.
    virtual ProxyPtrT<cadObjectC> GetFeatureByName(mzComStringC name) = 0;
    virtual mzComVariantArrayC GetComponents() = 0;
    // The method table reads the last argument with takeHeldObjectT, so a script value that holds
    // no object arrives as an empty dispatch.
    virtual mzComVariantArrayC SearchComponents(ProxyPtrT<cadSelectionC> selection,
                                                ProxyPtrT<cadModelRepresentationC> representation, int mode,
                                                mzIDispatchC object) = 0;
    virtual mzComStringC GetFamilyTableMemberName() = 0;
    virtual mzComStringC GetLevelOfDetailName() = 0;
    virtual mzComStringC GetViewName() = 0;
    virtual int GetRepresentationType() = 0;
    virtual bool IsGroupExisting(mzComStringC group) = 0;
    // The list goes to the script as the variant array it is; its elements are not converted.
    virtual int CreateGroup(mzComStringC group, mzComVariantArrayC list) = 0;
    virtual int DestroyGroup(mzComStringC group) = 0;
    virtual bool CanExportToFormat(mzComStringC format) = 0;
    // When the call comes from a script, the object argument is read with takeDispatchOrNullT.
    virtual int ExportToFile(mzComStringC first, mzComStringC second, mzIDispatchC object) = 0;
    virtual int ExportToFiles(mzComVariantArrayC first, mzComVariantArrayC second, mzComVariantArrayC third) = 0;
    virtual int Regenerate() = 0;
    // This is the only creator here that returns a typed csys proxy. That proxy is what
    // CreateCsysOffsetPlane and CreateCsysOffsetMetaFeatures take as their csys argument.
    virtual ProxyPtrT<cadCsysFeatureDefinitionC> CreateAbsoluteCsys(mzComStringC text,
                                                                    const matrixC4x4<double>& position) = 0;
    virtual ProxyPtrT<cadObjectC> CreateAbsolutePlane(mzComStringC text, const matrixC4x4<double>& position) = 0;
    virtual ProxyPtrT<cadObjectC> CreateAbsoluteAxis(mzComStringC text, const vectorC3d<double>& first,
                                                     const vectorC3d<double>& second) = 0;
    // The mode comes from takeTruncatedIntT, so a script number of 1.7 arrives as 1; the offset is
    // read as a double.
    virtual ProxyPtrT<cadObjectC> CreateCsysOffsetPlane(mzComStringC text, ProxyPtrT<cadCsysFeatureDefinitionC> csys,
                                                        int mode, double offset) = 0;
    // Unlike GetFeatures and GetComponents, the result is a list of proxies, which the wrapper
    // builds with forwardSizedProxyList.
    virtual proxyListT<cadObjectC> CreateCsysOffsetMetaFeatures(ProxyPtrT<cadCsysFeatureDefinitionC> csys,
                                                                mzComVariantC value) = 0;
    virtual proxyListT<cadObjectC> CreateImportFeature(mzComStringC first, mzComStringC second, mzComStringC third,
                                                       const matrixC4x4<double>& position) = 0;
    virtual ProxyPtrT<cadModelRepresentationGeometryC> GetGeometry() = 0;
};

// The model-representation level: the type comes from the script; the 23
// operations are forwarded, proxies as their dispatches (empty for null),
// matrices and vectors as engine objects of a copy.
template <class T = cadModelRepresentationC>
class cadModelRepresentationVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;

    // Every single-object result follows this shape: call with mzComVariantC, then
    // proxyFromVariant to the declared type.
    ProxyPtrT<cadModelDefinitionC> GetOwner() override {
        return proxyFromVariant<cadModelDefinitionC>(call<mzComVariantC>("GetOwner"));
    }
    mzComVariantArrayC GetFeatures() override { return call<mzComVariantArrayC>("GetFeatures"); }
    ProxyPtrT<cadObjectC> GetFeatureByName(mzComStringC name) override {
        return proxyFromVariant<cadObjectC>(call<mzComVariantC>("GetFeatureByName", name));
    }
    mzComVariantArrayC GetComponents() override { return call<mzComVariantArrayC>("GetComponents"); }
    mzComVariantArrayC SearchComponents(ProxyPtrT<cadSelectionC> selection,
                                        ProxyPtrT<cadModelRepresentationC> representation, int mode,
                                        mzIDispatchC object) override {
        // The selection and the representation are sent as dispatches, while the mode and the
        // object go unchanged, in the interface's order.
        return call<mzComVariantArrayC>("SearchComponents", variantFromProxy(selection),
                                        variantFromProxy(representation), mode, object);
    }
    mzComStringC GetFamilyTableMemberName() override { return call<mzComStringC>("GetFamilyTableMemberName"); }
    mzComStringC GetLevelOfDetailName() override { return call<mzComStringC>("GetLevelOfDetailName"); }
    mzComStringC GetViewName() override { return call<mzComStringC>("GetViewName"); }
    int GetRepresentationType() override { return call<int>("GetRepresentationType"); }
    bool IsGroupExisting(mzComStringC group) override { return call<bool>("IsGroupExisting", group); }
    int CreateGroup(mzComStringC group, mzComVariantArrayC list) override {
        return call<int>("CreateGroup", group, list);
    }
    int DestroyGroup(mzComStringC group) override { return call<int>("DestroyGroup", group); }
    bool CanExportToFormat(mzComStringC format) override { return call<bool>("CanExportToFormat", format); }
    int ExportToFile(mzComStringC first, mzComStringC second, mzIDispatchC object) override {
        return call<int>("ExportToFile", first, second, object);
    }
    int ExportToFiles(mzComVariantArrayC first, mzComVariantArrayC second, mzComVariantArrayC third) override {
        return call<int>("ExportToFiles", first, second, third);
    }
    int Regenerate() override { return call<int>("Regenerate"); }
    ProxyPtrT<cadCsysFeatureDefinitionC> CreateAbsoluteCsys(mzComStringC text,
                                                            const matrixC4x4<double>& position) override {
        // variantFromMatrix packs the position before the call; the const reference is only read.
        return proxyFromVariant<cadCsysFeatureDefinitionC>(
            call<mzComVariantC>("CreateAbsoluteCsys", text, variantFromMatrix(position)));
    }
    ProxyPtrT<cadObjectC> CreateAbsolutePlane(mzComStringC text, const matrixC4x4<double>& position) override {
        return proxyFromVariant<cadObjectC>(call<mzComVariantC>("CreateAbsolutePlane", text, variantFromMatrix(position)));
    }
    ProxyPtrT<cadObjectC> CreateAbsoluteAxis(mzComStringC text, const vectorC3d<double>& first,
                                             const vectorC3d<double>& second) override {
        // Each end point goes through variantFromVector separately, first and then second.
        return proxyFromVariant<cadObjectC>(call<mzComVariantC>("CreateAbsoluteAxis", text, variantFromVector(first),
                                                                variantFromVector(second)));
    }
    ProxyPtrT<cadObjectC> CreateCsysOffsetPlane(mzComStringC text, ProxyPtrT<cadCsysFeatureDefinitionC> csys,
                                                int mode, double offset) override {
        // The mode and offset go as an int and a double; when the call comes from a script, the
        // table's readers have already converted them.
        return proxyFromVariant<cadObjectC>(
            call<mzComVariantC>("CreateCsysOffsetPlane", text, variantFromProxy(csys), mode, offset));
    }
    proxyListT<cadObjectC> CreateCsysOffsetMetaFeatures(ProxyPtrT<cadCsysFeatureDefinitionC> csys,
                                                        mzComVariantC value) override {
        // Uses forwardSizedProxyList on this->dispatch_ directly, since the result is a proxy list
        // rather than a value passed through call.
        return forwardSizedProxyList<cadObjectC>(this->dispatch_, "CreateCsysOffsetMetaFeatures",
                                                 variantFromProxy(csys), value);
    }
    proxyListT<cadObjectC> CreateImportFeature(mzComStringC first, mzComStringC second, mzComStringC third,
                                               const matrixC4x4<double>& position) override {
        // The matrix goes last, after the three strings, as in the interface.
        return forwardSizedProxyList<cadObjectC>(this->dispatch_, "CreateImportFeature", first, second, third,
                                                 variantFromMatrix(position));
    }
    ProxyPtrT<cadModelRepresentationGeometryC> GetGeometry() override {
        return proxyFromVariant<cadModelRepresentationGeometryC>(call<mzComVariantC>("GetGeometry"));
    }

private:
    // Shorthand for forwardCall on the held dispatch, with the result type named first, as in
    // call<int>("Regenerate").
    template <class R, class... A>
    R call(const char* name, const A&... arguments) {
        // The this-> is required because dispatch_ lives in a base that depends on T, so
        // unqualified lookup inside the template would not find it.
        return forwardCall<R>(this->dispatch_, name, arguments...);
    }
};

// Null for null, the native object itself, else a new wrapper when the
// object's type is exactly "cadModelRepresentationC" ("Unknown Dispatch
// Type" otherwise).
template <>
ProxyPtrT<cadModelRepresentationC> proxyFromDispatch<cadModelRepresentationC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
