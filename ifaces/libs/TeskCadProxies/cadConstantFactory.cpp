// The constant factory class: the constant lookups, method table,
// registrar and converter.
#include "cadConstantFactory.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is a namespace-scope object constructed at static initialization, with its name
// private to this file.
proxyAutoRegisterT<cadConstantFactoryC> registerCadConstantFactory;

}  // namespace

int cadConstantFactoryVBSC::constant(const char* method, const mzComStringC& name) {
    // The result starts at 0 and the result of getInt is ignored, so 0 comes back whenever getInt
    // does not set it. For example, an answer of 7 gives 7, and a string answer gives 0. A
    // constant whose value is really 0 looks the same as a non-int answer.
    int value = 0;
    // A failing forwardCall is not caught here and reaches the caller; only a successful call with
    // an unusable answer gives 0.
    forwardCall<mzComVariantC>(dispatch_, method, name).getInt(&value);
    return value;
}

const proxyClassInfoS& cadConstantFactoryC::classInfo() {
    typedef cadConstantFactoryC X;
    // The five constant lookups take one argument, the name, and the five name lists take none;
    // GetDispatch has no entry.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetAttributeClassConstant>("GetAttributeClassConstant", 1),
        familyMethod<&X::GetAttributeTypeConstant>("GetAttributeTypeConstant", 1),
        familyMethod<&X::GetFeatureStatusConstant>("GetFeatureStatusConstant", 1),
        familyMethod<&X::GetModelTypeConstant>("GetModelTypeConstant", 1),
        familyMethod<&X::GetRepresentationTypeConstant>("GetRepresentationTypeConstant", 1),
        familyMethod<&X::GetAttributeClasses>("GetAttributeClasses", 0),
        familyMethod<&X::GetAttributeTypes>("GetAttributeTypes", 0),
        familyMethod<&X::GetFeatureStates>("GetFeatureStates", 0),
        familyMethod<&X::GetModelTypes>("GetModelTypes", 0),
        familyMethod<&X::GetRepresentationTypes>("GetRepresentationTypes", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadConstantFactoryC", methods);
    return info;
}

template <>
ProxyPtrT<cadConstantFactoryC> proxyFromDispatch<cadConstantFactoryC>(const mzIDispatchC& dispatch) {
    // The wrapper is a plain class, not a template, so it is named directly as the type to create.
    return nativeOrWrap<cadConstantFactoryC, cadConstantFactoryVBSC>(dispatch);
}

}  // namespace TeskCadProxies
