// The object factory class: its wrapper's operations, method table and
// registrar.
#include "cadObjectFactory.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Static registrar for the factory class.
proxyAutoRegisterT<cadObjectFactoryC> registerCadObjectFactory;

// Overload selectors: RegisterBuilder, UnregisterBuilder and GetBuilderNames each come with and
// without a scripting root, and the table tells the forms apart by argument count, for example
// RegisterBuilder with 3 against 2.
typedef cadObjectFactoryC factoryT;
typedef int (factoryT::*registerThreeT)(ProxyPtrT<cadScriptingRootC>, mzComStringC, ProxyPtrT<cadObjectBuilderC>);
typedef int (factoryT::*registerTwoT)(mzComStringC, ProxyPtrT<cadObjectBuilderC>);
typedef int (factoryT::*unregisterTwoT)(ProxyPtrT<cadScriptingRootC>, mzComStringC);
typedef int (factoryT::*unregisterOneT)(mzComStringC);
typedef stringListT (factoryT::*namesOfRootT)(ProxyPtrT<cadScriptingRootC>);
typedef stringListT (factoryT::*namesT)();

}  // namespace

// The root and the builder are sent as variants made by variantFromProxy; the name goes as the
// string.
int cadObjectFactoryVBSC::RegisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name,
                                          ProxyPtrT<cadObjectBuilderC> builder) {
    return forwardCall<int>(dispatch_, "RegisterBuilder", variantFromProxy(root), name, variantFromProxy(builder));
}
// The form without a root sends only the name and the builder, so the script sees two arguments.
int cadObjectFactoryVBSC::RegisterBuilder(mzComStringC name, ProxyPtrT<cadObjectBuilderC> builder) {
    return forwardCall<int>(dispatch_, "RegisterBuilder", name, variantFromProxy(builder));
}
int cadObjectFactoryVBSC::UnregisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) {
    return forwardCall<int>(dispatch_, "UnregisterBuilder", variantFromProxy(root), name);
}
int cadObjectFactoryVBSC::UnregisterBuilder(mzComStringC name) {
    return forwardCall<int>(dispatch_, "UnregisterBuilder", name);
}
// Takes the answer as an array and turns it into a string list with stringListFrom; the rootless
// form below uses forwardStringList for the same.
stringListT cadObjectFactoryVBSC::GetBuilderNames(ProxyPtrT<cadScriptingRootC> root) {
    return stringListFrom(forwardCall<mzComVariantArrayC>(dispatch_, "GetBuilderNames", variantFromProxy(root)));
}
stringListT cadObjectFactoryVBSC::GetBuilderNames() { return forwardStringList(dispatch_, "GetBuilderNames"); }
mzIDispatchC cadObjectFactoryVBSC::Build(mzComStringC name) { return forwardDispatch(dispatch_, "Build", name); }
// The names forwarded here start lower-case and differ from the C++ and table names; the script
// must answer to the strings exactly as written.
mzIDispatchC cadObjectFactoryVBSC::CreateInProcessObject(mzComStringC name) {
    return forwardDispatch(dispatch_, "createInProcesObject", name);
}
mzIDispatchC cadObjectFactoryVBSC::GetInProcessObject(mzComStringC name) {
    return forwardDispatch(dispatch_, "getInProcessObject", name);
}

// Nine entries, each pairing a script name with its argument count; Build and the two in-process
// entries take one name each.
const proxyClassInfoS& cadObjectFactoryC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<static_cast<registerThreeT>(&factoryT::RegisterBuilder)>("RegisterBuilder", 3),
        familyMethod<static_cast<registerTwoT>(&factoryT::RegisterBuilder)>("RegisterBuilder", 2),
        familyMethod<static_cast<unregisterTwoT>(&factoryT::UnregisterBuilder)>("UnregisterBuilder", 2),
        familyMethod<static_cast<unregisterOneT>(&factoryT::UnregisterBuilder)>("UnregisterBuilder", 1),
        familyMethod<static_cast<namesOfRootT>(&factoryT::GetBuilderNames)>("GetBuilderNames", 1),
        familyMethod<static_cast<namesT>(&factoryT::GetBuilderNames)>("GetBuilderNames", 0),
        familyMethod<&factoryT::Build>("Build", 1),
        familyMethod<&factoryT::CreateInProcessObject>("CreateInProcessObject", 1),
        familyMethod<&factoryT::GetInProcessObject>("GetInProcessObject", 1),
        familyTableEnd,
    };
    // The record is made once on the first call, with proxyObjectC as the family given.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadObjectFactoryC", methods);
    return info;
}

}  // namespace TeskCadProxies
