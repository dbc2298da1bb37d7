// The model representation class: method table with its particular
// argument readers, registrar and converter.
#include "cadModelRepresentation.h"

#include <cmath>
#include <limits>

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialization because it sits at namespace scope; nothing below
// refers to it.
proxyAutoRegisterT<cadModelRepresentationC> registerCadModelRepresentation;

// A number read as a double and truncated toward zero; a value whose
// truncation has no int (not finite, or out of range) does not fit.
struct takeTruncatedIntT {
    typedef int type;
    typedef double declared;
    static int take(proxyAutoTypeCastC& argument, bool convert) {
        // Truncation comes first, then the range test. For example, 2.9 gives 2 and -2.9 gives -2,
        // while 3e9 exceeds 2147483647 and NaN is not finite, so both of those throw through
        // throwTypeCastException.
        const double truncated = std::trunc(proxyArgToDouble(argument, convert));
        // Both limits convert exactly to double, so a truncated value equal to either limit still
        // passes.
        if (!std::isfinite(truncated) || truncated < double(std::numeric_limits<int>::min()) ||
            truncated > double(std::numeric_limits<int>::max()))
            throwTypeCastException();
        return int(truncated);
    }
};

// The object the value holds asked for "mzIDispatch", a script symbol
// reference taken as the object it is; null when there is none.
struct takeHeldObjectT {
    typedef mzIDispatchC type;
    typedef mzComVariantC declared;
    // The convert flag is ignored and the value is looked at only as an object. No value throws
    // here; anything that is not an object just yields null.
    static mzIDispatchC take(proxyAutoTypeCastC& argument, bool) {
        mzComPtrT<mzIUnknown> object;
        // A failed toObject (a nonzero result) and an empty object both give the empty dispatch.
        if (argument.value.toObject(&object) != 0 || !object) return mzIDispatchC();
        return mzIDispatchC(object);
    }
};

}  // namespace

const proxyClassInfoS& cadModelRepresentationC::classInfo() {
    typedef cadModelRepresentationC X;
    // Three entries name their own readers. ExportToFile reads its third argument with
    // takeDispatchOrNullT, CreateCsysOffsetPlane reads its mode with takeTruncatedIntT, and
    // SearchComponents reads its object with takeHeldObjectT. The remaining entries use
    // familyMethod's own reading.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetFamilyTableMemberName>("GetFamilyTableMemberName", 0),
        familyMethod<&X::GetLevelOfDetailName>("GetLevelOfDetailName", 0),
        familyMethod<&X::GetViewName>("GetViewName", 0),
        familyMethod<&X::GetRepresentationType>("GetRepresentationType", 0),
        familyMethod<&X::IsGroupExisting>("IsGroupExisting", 1),
        familyMethod<&X::CreateGroup>("CreateGroup", 2),
        familyMethod<&X::DestroyGroup>("DestroyGroup", 1),
        familyMethod<&X::CanExportToFormat>("CanExportToFormat", 1),
        familyMethodTaking<&X::ExportToFile, takeAsT<mzComStringC>, takeAsT<mzComStringC>, takeDispatchOrNullT>(
            "ExportToFile", 3),
        familyMethod<&X::ExportToFiles>("ExportToFiles", 3),
        familyMethod<&X::Regenerate>("Regenerate", 0),
        familyMethod<&X::CreateAbsoluteCsys>("CreateAbsoluteCsys", 2),
        familyMethod<&X::CreateAbsolutePlane>("CreateAbsolutePlane", 2),
        familyMethod<&X::CreateAbsoluteAxis>("CreateAbsoluteAxis", 3),
        familyMethodTaking<&X::CreateCsysOffsetPlane, takeAsT<mzComStringC>,
                           takeAsT<ProxyPtrT<cadCsysFeatureDefinitionC>>, takeTruncatedIntT, takeAsT<double>>(
            "CreateCsysOffsetPlane", 4),
        familyMethod<&X::CreateCsysOffsetMetaFeatures>("CreateCsysOffsetMetaFeatures", 2),
        familyMethod<&X::CreateImportFeature>("CreateImportFeature", 4),
        familyMethod<&X::GetOwner>("GetOwner", 0),
        familyMethod<&X::GetFeatures>("GetFeatures", 0),
        familyMethod<&X::GetFeatureByName>("GetFeatureByName", 1),
        familyMethod<&X::GetComponents>("GetComponents", 0),
        familyMethodTaking<&X::SearchComponents, takeAsT<ProxyPtrT<cadSelectionC>>,
                           takeAsT<ProxyPtrT<cadModelRepresentationC>>, takeAsT<int>, takeHeldObjectT>(
            "SearchComponents", 4),
        familyMethod<&X::GetGeometry>("GetGeometry", 0),
        familyTableEnd,
    };
    // The record names cadObjectC as parent, which matches the class's base.
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadModelRepresentationC", methods);
    return info;
}

template <>
ProxyPtrT<cadModelRepresentationC> proxyFromDispatch<cadModelRepresentationC>(const mzIDispatchC& dispatch) {
    // The type test asks the object's "GetObjectType" and compares the answer with
    // "cadModelRepresentationC", the same name this record carries.
    return nativeOrTypedWrap<cadModelRepresentationC, cadModelRepresentationVBST<cadModelRepresentationC>>(
        dispatch, "GetObjectType", "cadModelRepresentationC");
}

}  // namespace TeskCadProxies
