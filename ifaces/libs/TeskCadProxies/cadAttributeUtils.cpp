// The attribute utilities class: the searches, method table, registrar and
// converter.
#include "cadAttributeUtils.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadAttributeUtilsC> registerCadAttributeUtils;

// The object of a search as the component gets it.
template <class Y>
mzIDispatchC objectOf(const ProxyPtrT<Y>& object) {
    return object ? object->GetDispatch() : mzIDispatchC();
}

typedef cadAttributeUtilsC X;
typedef mzComVariantArrayC (X::*filteredTwoT)(cadObjectPtrT, int, int);
typedef mzComVariantArrayC (X::*filteredThreeT)(cadObjectPtrT, int, int, int);
typedef mzComVariantArrayC (X::*namedTwoT)(cadObjectPtrT, mzComStringC, int, int);
typedef mzComVariantArrayC (X::*namedThreeT)(cadObjectPtrT, mzComStringC, int, int, int);
typedef takeNativeProxyT<cadObjectC> takeObjectT;
typedef takeAsT<int> takeFilterT;
typedef takeAsT<mzComStringC> takeNameT;

}  // namespace

template <class... A>
mzComVariantArrayC cadAttributeUtilsVBSC::search(const char* method, const A&... arguments) {
    mzComVariantArrayC list;
    forwardCall<mzComVariantC>(dispatch_, method, arguments...).toVariantArray(&list);
    return list;
}

mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributes(cadObjectPtrT object) {
    return search("GetAttributes", objectOf(object));
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesRecursive(cadObjectPtrT object) {
    return search("GetAttributesRecursive", objectOf(object));
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesFiltered(cadObjectPtrT object, int first, int second) {
    return search("GetAttributesFiltered", objectOf(object), first, second);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesFilteredRecursive(cadObjectPtrT object, int first,
                                                                         int second) {
    return search("GetAttributesFilteredRecursive", objectOf(object), first, second);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesFiltered(cadObjectPtrT object, int first, int second,
                                                                int third) {
    return search("GetAttributesFiltered", objectOf(object), first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesFilteredRecursive(cadObjectPtrT object, int first,
                                                                         int second, int third) {
    return search("GetAttributesFilteredRecursive", objectOf(object), first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByName(cadObjectPtrT object, mzComStringC name) {
    return search("GetAttributesByName", objectOf(object), name);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameRecursive(cadObjectPtrT object, mzComStringC name) {
    return search("GetAttributesByNameRecursive", objectOf(object), name);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name,
                                                                      int first, int second) {
    return search("GetAttributesByNameFiltered", objectOf(object), name, first, second);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameFilteredRecursive(cadObjectPtrT object,
                                                                               mzComStringC name, int first,
                                                                               int second) {
    return search("GetAttributesByNameFilteredRecursive", objectOf(object), name, first, second);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameFiltered(cadObjectPtrT object, mzComStringC name,
                                                                      int first, int second, int third) {
    return search("GetAttributesByNameFiltered", objectOf(object), name, first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameFilteredRecursive(cadObjectPtrT object,
                                                                               mzComStringC name, int first,
                                                                               int second, int third) {
    return search("GetAttributesByNameFilteredRecursive", objectOf(object), name, first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetModelRepresentationAttributesCombined(
    ProxyPtrT<cadModelRepresentationC> representation, int first, int second) {
    return search("GetModelRepresentationAttributesCombined", objectOf(representation), first, second);
}

const proxyClassInfoS& cadAttributeUtilsC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethodTaking<&X::GetAttributes, takeObjectT>("GetAttributes", 1),
        familyMethodTaking<&X::GetAttributesRecursive, takeObjectT>("GetAttributesRecursive", 1),
        familyMethodTaking<static_cast<filteredTwoT>(&X::GetAttributesFiltered), takeObjectT, takeFilterT,
                           takeFilterT>("GetAttributesFiltered", 3),
        familyMethodTaking<static_cast<filteredTwoT>(&X::GetAttributesFilteredRecursive), takeObjectT, takeFilterT,
                           takeFilterT>("GetAttributesFilteredRecursive", 3),
        familyMethodTaking<static_cast<filteredThreeT>(&X::GetAttributesFiltered), takeObjectT, takeFilterT,
                           takeFilterT, takeFilterT>("GetAttributesFiltered", 4),
        familyMethodTaking<static_cast<filteredThreeT>(&X::GetAttributesFilteredRecursive), takeObjectT, takeFilterT,
                           takeFilterT, takeFilterT>("GetAttributesFilteredRecursive", 4),
        familyMethodTaking<&X::GetAttributesByName, takeObjectT, takeNameT>("GetAttributesByName", 2),
        familyMethodTaking<&X::GetAttributesByNameRecursive, takeObjectT, takeNameT>("GetAttributesByNameRecursive", 2),
        familyMethodTaking<static_cast<namedTwoT>(&X::GetAttributesByNameFiltered), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT>("GetAttributesByNameFiltered", 4),
        familyMethodTaking<static_cast<namedTwoT>(&X::GetAttributesByNameFilteredRecursive), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT>("GetAttributesByNameFilteredRecursive", 4),
        familyMethodTaking<static_cast<namedThreeT>(&X::GetAttributesByNameFiltered), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT, takeFilterT>("GetAttributesByNameFiltered", 5),
        familyMethodTaking<static_cast<namedThreeT>(&X::GetAttributesByNameFilteredRecursive), takeObjectT,
                           takeNameT, takeFilterT, takeFilterT, takeFilterT>("GetAttributesByNameFilteredRecursive", 5),
        familyMethodTaking<&X::GetModelRepresentationAttributesCombined, takeNativeProxyT<cadModelRepresentationC>,
                           takeFilterT, takeFilterT>("GetModelRepresentationAttributesCombined", 3),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadAttributeUtilsC", methods);
    return info;
}

template <>
ProxyPtrT<cadAttributeUtilsC> proxyFromDispatch<cadAttributeUtilsC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadAttributeUtilsC, cadAttributeUtilsVBSC>(dispatch);
}

}  // namespace TeskCadProxies
