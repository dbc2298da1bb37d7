// The start information class: method table, registrar and converter.
#include "cadStartInfo.h"

namespace TeskCadProxies {

namespace {

// Registers the start information class with the module when it is built at load time.
proxyAutoRegisterT<cadStartInfoC> registerCadStartInfo;

}  // namespace

const proxyClassInfoS& cadStartInfoC::classInfo() {
    // X only shortens the sixteen member pointers below.
    typedef cadStartInfoC X;
    // Getters and setters come in pairs, in the class's declaration order; each getter takes no
    // argument and each setter one. Scripts reach the configuration name as GetConfigurationName
    // here, whatever spelling the wrapper uses toward its own script.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetProxyName>("GetProxyName", 0),
        familyMethod<&X::SetProxyName>("SetProxyName", 1),
        familyMethod<&X::GetConfigurationName>("GetConfigurationName", 0),
        familyMethod<&X::SetConfigurationName>("SetConfigurationName", 1),
        familyMethod<&X::GetRequestLevel>("GetRequestLevel", 0),
        familyMethod<&X::SetRequestLevel>("SetRequestLevel", 1),
        familyMethod<&X::GetCadStartupCommand>("GetCadStartupCommand", 0),
        familyMethod<&X::SetCadStartupCommand>("SetCadStartupCommand", 1),
        familyMethod<&X::GetCadStartupParameters>("GetCadStartupParameters", 0),
        familyMethod<&X::SetCadStartupParameters>("SetCadStartupParameters", 1),
        familyMethod<&X::GetCadWorkingDirectory>("GetCadWorkingDirectory", 0),
        familyMethod<&X::SetCadWorkingDirectory>("SetCadWorkingDirectory", 1),
        familyMethod<&X::GetCadTimeout>("GetCadTimeout", 0),
        familyMethod<&X::SetCadTimeout>("SetCadTimeout", 1),
        familyMethod<&X::GetEnhancedProperties>("GetEnhancedProperties", 0),
        familyMethod<&X::SetEnhancedProperties>("SetEnhancedProperties", 1),
        familyTableEnd,
    };
    // Made once on the first call; the record's base is proxyObjectC, so start information sits
    // directly under the proxy object class.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadStartInfoC", methods);
    return info;
}

template <>
ProxyPtrT<cadStartInfoC> proxyFromDispatch<cadStartInfoC>(const mzIDispatchC& dispatch) {
    // Here the wrapper is the plain class cadStartInfoVBSC, not a template. Its construction runs
    // cadStartInfoC's constructor, which turns off thread affinity.
    return nativeOrWrap<cadStartInfoC, cadStartInfoVBSC>(dispatch);
}

}  // namespace TeskCadProxies
