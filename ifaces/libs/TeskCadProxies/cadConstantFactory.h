// The catalog's named integer constants ("iface.cadconstantfactory") of
// five kinds (attribute classes, attribute types, feature states, model
// types, representation types): a constant by name, and the names of each
// kind.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadConstantFactoryC : public familyInterfaceT<cadConstantFactoryC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int GetAttributeClassConstant(mzComStringC name) = 0;
    virtual int GetAttributeTypeConstant(mzComStringC name) = 0;
    virtual int GetFeatureStatusConstant(mzComStringC name) = 0;
    virtual int GetModelTypeConstant(mzComStringC name) = 0;
    virtual int GetRepresentationTypeConstant(mzComStringC name) = 0;
    virtual stringListT GetAttributeClasses() = 0;
    virtual stringListT GetAttributeTypes() = 0;
    virtual stringListT GetFeatureStates() = 0;
    virtual stringListT GetModelTypes() = 0;
    virtual stringListT GetRepresentationTypes() = 0;
};

// The wrapper on the constants component. A constant is the answer's int
// as it is: an answer that is no int value gives 0, without failure.
class cadConstantFactoryVBSC : public cadConstantFactoryC {
public:
    explicit cadConstantFactoryVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    // On a new "iface.cadconstantfactory"; on a null dispatch when it cannot
    // be created (every call then fails).
    cadConstantFactoryVBSC() : dispatch_(createComponentDispatch(mzComStringC("iface.cadconstantfactory"))) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int GetAttributeClassConstant(mzComStringC name) override { return constant("GetAttributeClassConstant", name); }
    int GetAttributeTypeConstant(mzComStringC name) override { return constant("GetAttributeTypeConstant", name); }
    int GetFeatureStatusConstant(mzComStringC name) override { return constant("GetFeatureStatusConstant", name); }
    int GetModelTypeConstant(mzComStringC name) override { return constant("GetModelTypeConstant", name); }
    int GetRepresentationTypeConstant(mzComStringC name) override {
        return constant("GetRepresentationTypeConstant", name);
    }
    stringListT GetAttributeClasses() override { return forwardStringList(dispatch_, "GetAttributeClasses"); }
    stringListT GetAttributeTypes() override { return forwardStringList(dispatch_, "GetAttributeTypes"); }
    stringListT GetFeatureStates() override { return forwardStringList(dispatch_, "GetFeatureStates"); }
    stringListT GetModelTypes() override { return forwardStringList(dispatch_, "GetModelTypes"); }
    stringListT GetRepresentationTypes() override { return forwardStringList(dispatch_, "GetRepresentationTypes"); }

protected:
    int constant(const char* method, const mzComStringC& name);

    mzIDispatchC dispatch_;
};

// Null for null, the native factory itself, else a new wrapper.
template <>
ProxyPtrT<cadConstantFactoryC> proxyFromDispatch<cadConstantFactoryC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
