// A provider of named options with a section key of its own: typed reads
// and writes, option names and metadata, and the adding of boolean options.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadOptionsProviderC : public familyInterfaceT<cadOptionsProviderC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int AddBooleanOption(mzComStringC name, bool value, mzComStringC first, mzComStringC second,
                                 mzComStringC third) = 0;
    virtual stringListT GetOptionNames() = 0;
    // The answer must hold an object.
    virtual mzIDispatchC GetOptionMetaData(mzComStringC name) = 0;
    virtual mzComStringC GetSectionKey() = 0;
    virtual int SetSectionKey(mzComStringC key) = 0;
    virtual bool HasOption(mzComStringC name) = 0;
    virtual mzComStringC GetStringOption(mzComStringC name) = 0;
    virtual int GetIntegerOption(mzComStringC name) = 0;
    virtual double GetDoubleOption(mzComStringC name) = 0;
    virtual bool GetBooleanOption(mzComStringC name) = 0;
    virtual int SetStringOption(mzComStringC name, mzComStringC value) = 0;
    virtual int SetIntegerOption(mzComStringC name, int value) = 0;
    virtual int SetDoubleOption(mzComStringC name, double value) = 0;
    virtual int SetBooleanOption(mzComStringC name, bool value) = 0;
};

template <class T = cadOptionsProviderC>
class cadOptionsProviderVBST : public T {
public:
    explicit cadOptionsProviderVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int AddBooleanOption(mzComStringC name, bool value, mzComStringC first, mzComStringC second,
                         mzComStringC third) override {
        return forwardCall<int>(dispatch_, "AddBooleanOption", name, value, first, second, third);
    }
    stringListT GetOptionNames() override { return forwardStringList(dispatch_, "GetOptionNames"); }
    mzIDispatchC GetOptionMetaData(mzComStringC name) override {
        return forwardCall<mzIDispatchC>(dispatch_, "GetOptionMetaData", name);
    }
    mzComStringC GetSectionKey() override { return forwardCall<mzComStringC>(dispatch_, "GetSectionKey"); }
    int SetSectionKey(mzComStringC key) override { return forwardCall<int>(dispatch_, "SetSectionKey", key); }
    bool HasOption(mzComStringC name) override { return forwardCall<bool>(dispatch_, "HasOption", name); }
    mzComStringC GetStringOption(mzComStringC name) override {
        return forwardCall<mzComStringC>(dispatch_, "GetStringOption", name);
    }
    int GetIntegerOption(mzComStringC name) override { return forwardCall<int>(dispatch_, "GetIntegerOption", name); }
    double GetDoubleOption(mzComStringC name) override {
        return forwardCall<double>(dispatch_, "GetDoubleOption", name);
    }
    bool GetBooleanOption(mzComStringC name) override { return forwardCall<bool>(dispatch_, "GetBooleanOption", name); }
    int SetStringOption(mzComStringC name, mzComStringC value) override {
        return forwardCall<int>(dispatch_, "SetStringOption", name, value);
    }
    int SetIntegerOption(mzComStringC name, int value) override {
        return forwardCall<int>(dispatch_, "SetIntegerOption", name, value);
    }
    int SetDoubleOption(mzComStringC name, double value) override {
        return forwardCall<int>(dispatch_, "SetDoubleOption", name, value);
    }
    int SetBooleanOption(mzComStringC name, bool value) override {
        return forwardCall<int>(dispatch_, "SetBooleanOption", name, value);
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native provider itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadOptionsProviderC> proxyFromDispatch<cadOptionsProviderC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
