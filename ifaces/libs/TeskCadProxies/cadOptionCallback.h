// Typed option access by name, handed to the option manager as the CAD
// side's callback.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadOptionCallbackC : public familyInterfaceT<cadOptionCallbackC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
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

// The wrapper part of the options addressed by name alone, for an
// interface T that has them (option callbacks and options providers):
// each operation sends its own name.
template <class T>
class namedOptionsVBST : public T {
public:
    explicit namedOptionsVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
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

template <class T = cadOptionCallbackC>
class cadOptionCallbackVBST : public namedOptionsVBST<T> {
public:
    using namedOptionsVBST<T>::namedOptionsVBST;
};

// Null for null, the native callback itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadOptionCallbackC> proxyFromDispatch<cadOptionCallbackC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
