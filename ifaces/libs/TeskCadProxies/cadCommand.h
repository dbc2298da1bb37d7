// One command: a name, named parameters and named results, and Execute.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

// The script-facing interface; the class table in cadCommand.cpp binds every method except
// GetDispatch by name.
class cadCommandC : public familyInterfaceT<cadCommandC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual ProxyPtrT<cadCommandC> Clone() = 0;
    virtual int Reset() = 0;
    virtual mzComStringC GetName() = 0;
    virtual int SetName(mzComStringC name) = 0;
    virtual mzComVariantArrayC GetParameterNames() = 0;
    virtual int AddParameterName(mzComStringC name) = 0;
    virtual bool HasParameter(mzComStringC name) = 0;
    virtual mzComVariantC GetParameter(mzComStringC name) = 0;
    virtual int SetParameter(mzComStringC name, mzComVariantC value) = 0;
    virtual mzComVariantArrayC GetResultNames() = 0;
    virtual int AddResultName(mzComStringC name) = 0;
    virtual bool HasResult(mzComStringC name) = 0;
    virtual mzComVariantC GetResult(mzComStringC name) = 0;
    virtual int SetResult(mzComStringC name, mzComVariantC value) = 0;
    virtual int MergeOptions(mzIDispatchC options) = 0;
    // Nonzero when the command ran.
    virtual int Execute() = 0;
};

// The wrapper derives from T rather than from cadCommandC directly, so T must declare all these
// virtuals: cadCommandC itself or an interface derived from it.
template <class T = cadCommandC>
class cadCommandVBST : public T {
public:
    explicit cadCommandVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    // Returns the dispatch held since construction; it is not passed through the method table.
    mzIDispatchC GetDispatch() override { return dispatch_; }
    // The answer must hold an object.
    ProxyPtrT<cadCommandC> Clone() override {
        // The answer goes through the same converter as any other dispatch, so the clone comes
        // back either as the native command or as a new wrapper.
        return proxyFromDispatch<cadCommandC>(forwardCall<mzIDispatchC>(dispatch_, "Clone"));
    }
    int Reset() override { return forwardCall<int>(dispatch_, "Reset"); }
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    int SetName(mzComStringC name) override { return forwardCall<int>(dispatch_, "SetName", name); }
    mzComVariantArrayC GetParameterNames() override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetParameterNames");
    }
    int AddParameterName(mzComStringC name) override { return forwardCall<int>(dispatch_, "AddParameterName", name); }
    bool HasParameter(mzComStringC name) override { return forwardCall<bool>(dispatch_, "HasParameter", name); }
    mzComVariantC GetParameter(mzComStringC name) override {
        return forwardCall<mzComVariantC>(dispatch_, "GetParameter", name);
    }
    int SetParameter(mzComStringC name, mzComVariantC value) override {
        return forwardCall<int>(dispatch_, "SetParameter", name, value);
    }
    mzComVariantArrayC GetResultNames() override { return forwardCall<mzComVariantArrayC>(dispatch_, "GetResultNames"); }
    int AddResultName(mzComStringC name) override { return forwardCall<int>(dispatch_, "AddResultName", name); }
    bool HasResult(mzComStringC name) override { return forwardCall<bool>(dispatch_, "HasResult", name); }
    mzComVariantC GetResult(mzComStringC name) override {
        return forwardCall<mzComVariantC>(dispatch_, "GetResult", name);
    }
    int SetResult(mzComStringC name, mzComVariantC value) override {
        return forwardCall<int>(dispatch_, "SetResult", name, value);
    }
    // The options go over as the dispatch itself, not wrapped in a proxy.
    int MergeOptions(mzIDispatchC options) override { return forwardCall<int>(dispatch_, "MergeOptions", options); }
    // "ClearResults", "Execute", "ClearParameters", each checked on its
    // own: the first failure throws and sends nothing further. The answer
    // of "Execute".
    int Execute() override {
        // The answer of "ClearResults" is discarded; only a failure, which throws, stops Execute.
        forwardCall<int>(dispatch_, "ClearResults");
        // The answer is kept in a local so that "ClearParameters" can still be sent after the run,
        // while the value returned is the one "Execute" gave.
        const int ran = forwardCall<int>(dispatch_, "Execute");
        forwardCall<int>(dispatch_, "ClearParameters");
        // The answer of "ClearParameters" is discarded, like that of "ClearResults".
        return ran;
    }

protected:
    // Protected, so derived wrapper levels reach it as this->dispatch_.
    mzIDispatchC dispatch_;
};

// Null for null, the native command itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadCommandC> proxyFromDispatch<cadCommandC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
