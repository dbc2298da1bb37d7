// The start information of a CAD instance: proxy and start configuration
// names, request level, the CAD system's startup command, parameters and
// working directory, a timeout and an object of further properties. Every
// start information, native or wrapper, runs script calls on the thread
// they arrive on.
#pragma once

#include "cadProxyFamily.h"

namespace TeskCadProxies {

class cadStartInfoC : public familyInterfaceT<cadStartInfoC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    cadStartInfoC() { disableThreadAffinity(); }

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetProxyName() = 0;
    virtual int SetProxyName(mzComStringC name) = 0;
    virtual mzComStringC GetConfigurationName() = 0;
    virtual int SetConfigurationName(mzComStringC name) = 0;
    virtual int GetRequestLevel() = 0;
    virtual int SetRequestLevel(int level) = 0;
    virtual mzComStringC GetCadStartupCommand() = 0;
    virtual int SetCadStartupCommand(mzComStringC command) = 0;
    virtual mzComStringC GetCadStartupParameters() = 0;
    virtual int SetCadStartupParameters(mzComStringC parameters) = 0;
    virtual mzComStringC GetCadWorkingDirectory() = 0;
    virtual int SetCadWorkingDirectory(mzComStringC directory) = 0;
    virtual int GetCadTimeout() = 0;
    virtual int SetCadTimeout(int timeout) = 0;
    virtual mzIDispatchC GetEnhancedProperties() = 0;
    virtual int SetEnhancedProperties(mzIDispatchC properties) = 0;
};

// The wrapper on a script start information. The configuration name is
// read with the name the catalog's scripts answer, "GetconfigurationName".
class cadStartInfoVBSC : public cadStartInfoC {
public:
    explicit cadStartInfoVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC GetProxyName() override { return forwardCall<mzComStringC>(dispatch_, "GetProxyName"); }
    int SetProxyName(mzComStringC name) override { return forwardCall<int>(dispatch_, "SetProxyName", name); }
    mzComStringC GetConfigurationName() override {
        return forwardCall<mzComStringC>(dispatch_, "GetconfigurationName");
    }
    int SetConfigurationName(mzComStringC name) override {
        return forwardCall<int>(dispatch_, "SetConfigurationName", name);
    }
    int GetRequestLevel() override { return forwardCall<int>(dispatch_, "GetRequestLevel"); }
    int SetRequestLevel(int level) override { return forwardCall<int>(dispatch_, "SetRequestLevel", level); }
    mzComStringC GetCadStartupCommand() override {
        return forwardCall<mzComStringC>(dispatch_, "GetCadStartupCommand");
    }
    int SetCadStartupCommand(mzComStringC command) override {
        return forwardCall<int>(dispatch_, "SetCadStartupCommand", command);
    }
    mzComStringC GetCadStartupParameters() override {
        return forwardCall<mzComStringC>(dispatch_, "GetCadStartupParameters");
    }
    int SetCadStartupParameters(mzComStringC parameters) override {
        return forwardCall<int>(dispatch_, "SetCadStartupParameters", parameters);
    }
    mzComStringC GetCadWorkingDirectory() override {
        return forwardCall<mzComStringC>(dispatch_, "GetCadWorkingDirectory");
    }
    int SetCadWorkingDirectory(mzComStringC directory) override {
        return forwardCall<int>(dispatch_, "SetCadWorkingDirectory", directory);
    }
    int GetCadTimeout() override { return forwardCall<int>(dispatch_, "GetCadTimeout"); }
    int SetCadTimeout(int timeout) override { return forwardCall<int>(dispatch_, "SetCadTimeout", timeout); }
    mzIDispatchC GetEnhancedProperties() override { return forwardDispatch(dispatch_, "GetEnhancedProperties"); }
    int SetEnhancedProperties(mzIDispatchC properties) override {
        return forwardCall<int>(dispatch_, "SetEnhancedProperties", properties);
    }

protected:
    mzIDispatchC dispatch_;
};

// A native start information behind the dispatch is used itself; any other
// dispatch gets a new wrapper.
template <>
ProxyPtrT<cadStartInfoC> proxyFromDispatch<cadStartInfoC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
