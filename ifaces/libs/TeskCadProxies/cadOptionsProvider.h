// A provider of named options with a section key of its own: typed reads
// and writes, option names and metadata, and the adding of boolean options.
#pragma once

#include "cadOptionCallback.h"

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
class cadOptionsProviderVBST : public namedOptionsVBST<T> {
public:
    using namedOptionsVBST<T>::namedOptionsVBST;

    int AddBooleanOption(mzComStringC name, bool value, mzComStringC first, mzComStringC second,
                         mzComStringC third) override {
        return forwardCall<int>(this->dispatch_, "AddBooleanOption", name, value, first, second, third);
    }
    stringListT GetOptionNames() override { return forwardStringList(this->dispatch_, "GetOptionNames"); }
    mzIDispatchC GetOptionMetaData(mzComStringC name) override {
        return forwardCall<mzIDispatchC>(this->dispatch_, "GetOptionMetaData", name);
    }
    mzComStringC GetSectionKey() override { return forwardCall<mzComStringC>(this->dispatch_, "GetSectionKey"); }
    int SetSectionKey(mzComStringC key) override { return forwardCall<int>(this->dispatch_, "SetSectionKey", key); }
};

// Null for null, the native provider itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadOptionsProviderC> proxyFromDispatch<cadOptionsProviderC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
