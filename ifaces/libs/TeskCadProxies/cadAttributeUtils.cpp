// The attribute utilities class: the searches, method table, registrar and
// converter.
#include "cadAttributeUtils.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// This object is at namespace scope, so it is constructed during static initialization and nothing
// else in the file has to call it.
proxyAutoRegisterT<cadAttributeUtilsC> registerCadAttributeUtils;

// The object of a search as the component gets it.
template <class Y>
mzIDispatchC objectOf(const ProxyPtrT<Y>& object) {
    // A null proxy is passed on as a null dispatch rather than dereferenced, so the search still
    // goes out with its full argument count; otherwise the proxy's GetDispatch gives what the
    // component receives.
    return object ? object->GetDispatch() : mzIDispatchC();
}

typedef cadAttributeUtilsC utilsT;
// Member-pointer types for the overloaded searches. GetAttributesFiltered and its recursive and
// by-name kinds each exist with two and with three filters, so the table must static_cast to one
// of these types to pick an overload. filteredTwoT and filteredThreeT take the object plus two or
// three ints; namedTwoT and namedThreeT add the name.
typedef mzComVariantArrayC (utilsT::*filteredTwoT)(cadObjectPtrT, int, int);
typedef mzComVariantArrayC (utilsT::*filteredThreeT)(cadObjectPtrT, int, int, int);
typedef mzComVariantArrayC (utilsT::*namedTwoT)(cadObjectPtrT, mzComStringC, int, int);
typedef mzComVariantArrayC (utilsT::*namedThreeT)(cadObjectPtrT, mzComStringC, int, int, int);
// Argument converters for the table entries: the object is taken as a native proxy, each filter as
// an int and each name as text.
typedef takeNativeProxyT<cadObjectC> takeObjectT;
typedef takeAsT<int> takeFilterT;
typedef takeAsT<mzComStringC> takeNameT;

}  // namespace

template <class... A>
mzComVariantArrayC cadAttributeUtilsVBSC::search(const char* method, const A&... arguments) {
    // Starts empty; toVariantArray fills it from the single variant the script method returns.
    mzComVariantArrayC list;
    // Arguments follow the method name in the order given; for example, the three-filter search
    // sends object, first, second, third.
    forwardCall<mzComVariantC>(dispatch_, method, arguments...).toVariantArray(&list);
    return list;
}

mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributes(cadObjectPtrT object) {
    // Each search maps its object through objectOf and sends it first, followed by its remaining
    // arguments unchanged.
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
// This has the same script name as the two-filter form; the two differ only in the number of
// arguments sent, four here against three.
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
    // Five arguments go out: the object, the name and three filters.
    return search("GetAttributesByNameFiltered", objectOf(object), name, first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetAttributesByNameFilteredRecursive(cadObjectPtrT object,
                                                                               mzComStringC name, int first,
                                                                               int second, int third) {
    return search("GetAttributesByNameFilteredRecursive", objectOf(object), name, first, second, third);
}
mzComVariantArrayC cadAttributeUtilsVBSC::GetModelRepresentationAttributesCombined(
    ProxyPtrT<cadModelRepresentationC> representation, int first, int second) {
    // Takes a model representation instead of a cadObjectPtrT; objectOf, being a template, turns
    // it into a dispatch the same way.
    return search("GetModelRepresentationAttributesCombined", objectOf(representation), first, second);
}

const proxyClassInfoS& cadAttributeUtilsC::classInfo() {
    // Each entry pairs a member with one converter per parameter, and the script name with an
    // argument count that includes the object. For example, GetAttributesByNameFiltered is listed
    // twice: with 4 (object, name, two filters) and with 5 (object, name, three filters).
    static const proxyMethodEntryS methods[] = {
        familyMethodTaking<&utilsT::GetAttributes, takeObjectT>("GetAttributes", 1),
        familyMethodTaking<&utilsT::GetAttributesRecursive, takeObjectT>("GetAttributesRecursive", 1),
        familyMethodTaking<static_cast<filteredTwoT>(&utilsT::GetAttributesFiltered), takeObjectT, takeFilterT,
                           takeFilterT>("GetAttributesFiltered", 3),
        familyMethodTaking<static_cast<filteredTwoT>(&utilsT::GetAttributesFilteredRecursive), takeObjectT, takeFilterT,
                           takeFilterT>("GetAttributesFilteredRecursive", 3),
        familyMethodTaking<static_cast<filteredThreeT>(&utilsT::GetAttributesFiltered), takeObjectT, takeFilterT,
                           takeFilterT, takeFilterT>("GetAttributesFiltered", 4),
        familyMethodTaking<static_cast<filteredThreeT>(&utilsT::GetAttributesFilteredRecursive), takeObjectT, takeFilterT,
                           takeFilterT, takeFilterT>("GetAttributesFilteredRecursive", 4),
        familyMethodTaking<&utilsT::GetAttributesByName, takeObjectT, takeNameT>("GetAttributesByName", 2),
        familyMethodTaking<&utilsT::GetAttributesByNameRecursive, takeObjectT, takeNameT>("GetAttributesByNameRecursive", 2),
        familyMethodTaking<static_cast<namedTwoT>(&utilsT::GetAttributesByNameFiltered), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT>("GetAttributesByNameFiltered", 4),
        familyMethodTaking<static_cast<namedTwoT>(&utilsT::GetAttributesByNameFilteredRecursive), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT>("GetAttributesByNameFilteredRecursive", 4),
        familyMethodTaking<static_cast<namedThreeT>(&utilsT::GetAttributesByNameFiltered), takeObjectT, takeNameT,
                           takeFilterT, takeFilterT, takeFilterT>("GetAttributesByNameFiltered", 5),
        familyMethodTaking<static_cast<namedThreeT>(&utilsT::GetAttributesByNameFilteredRecursive), takeObjectT,
                           takeNameT, takeFilterT, takeFilterT, takeFilterT>("GetAttributesByNameFilteredRecursive", 5),
        familyMethodTaking<&utilsT::GetModelRepresentationAttributesCombined, takeNativeProxyT<cadModelRepresentationC>,
                           takeFilterT, takeFilterT>("GetModelRepresentationAttributesCombined", 3),
        familyTableEnd,
    };
    // The record's family is proxyObjectC, not cadObjectC, so the utilities are not a CAD object
    // themselves.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadAttributeUtilsC", methods);
    return info;
}

template <>
ProxyPtrT<cadAttributeUtilsC> proxyFromDispatch<cadAttributeUtilsC>(const mzIDispatchC& dispatch) {
    // A dispatch that is not native gets a cadAttributeUtilsVBSC wrapper with no type check,
    // unlike the attribute converter.
    return nativeOrWrap<cadAttributeUtilsC, cadAttributeUtilsVBSC>(dispatch);
}

}  // namespace TeskCadProxies
