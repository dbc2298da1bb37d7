// The placement handle.
#include "TeskCadXchgPlacement.h"

#include "TeskCadXchgPlacementTrace.h"

namespace TeskCadXchg {

namespace {

// The source name passed to placementTrace by every method of the handle.
const char* const kPlacementSource = "TeskCadXchg\\TeskCadXchgPlacement";

}  // namespace

// No call reaches the catalog here; the out pointer gets the held object itself, so the caller
// shares it with this handle.
unsigned cadPlacementC::GetDispatch(mzComPtrT<mzIDispatch>& pOutValue) {
    return placementTrace(
        kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetDispatch(class mzComPtrT<struct mzIDispatch> &)",
        __LINE__, "GetDispatch(pOutValue)", [&] { pOutValue = dispatch_; });
}

// The lambda asks the held object's "GetName" with an empty argument array, and the answer reaches
// pOutValue through askConverted. The method returns what placementTrace returns.
unsigned cadPlacementC::GetName(mzComStringC& pOutValue) const {
    return placementTrace(kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetName(class mzComStringC &) const",
                          __LINE__, "GetName(pOutValue)",
                          [&] { askConverted(dispatch_, "GetName", mzComVariantArrayC(), pOutValue); });
}

// This follows the same path as GetName; only the method name "GetType" differs.
unsigned cadPlacementC::GetType(mzComStringC& pOutValue) const {
    return placementTrace(kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetType(class mzComStringC &) const",
                          __LINE__, "GetType(pOutValue)",
                          [&] { askConverted(dispatch_, "GetType", mzComVariantArrayC(), pOutValue); });
}

// The preview path is asked in the same way, under "GetPreviewPath". The handle does not check or
// touch the path it gets.
unsigned cadPlacementC::GetPreviewPath(mzComStringC& pOutValue) const {
    return placementTrace(kPlacementSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetPreviewPath(class mzComStringC &) const",
                          __LINE__, "GetPreviewPath(pOutValue)",
                          [&] { askConverted(dispatch_, "GetPreviewPath", mzComVariantArrayC(), pOutValue); });
}

// The count comes back through askConverted into an int. This handle does not check its range.
unsigned cadPlacementC::GetCountParameters(int& pOutValue) const {
    return placementTrace(kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetCountParameters(int &) const",
                          __LINE__, "GetCountParameters(pOutValue)",
                          [&] { askConverted(dispatch_, "GetCountParameters", mzComVariantArrayC(), pOutValue); });
}

// nr goes to the catalog as one int argument. Its numbering base and range are the catalog's, and
// nothing checks them here.
unsigned cadPlacementC::GetParameter(int nr, cadPlacementParameterC& pOutResult) const {
    return placementTrace(kPlacementSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetParameter(int,class "
                          "TeskCadXchg::cadPlacementParameterC &) const",
                          __LINE__, "GetParameter(nr, pOutResult)", [&] {
                              pOutResult = cadPlacementParameterC(
                                  dispatchOfAnswer(askPlacementObject(dispatch_, "GetParameter", intArgument(nr))));
                          });
}

// Lookup by name calls "GetParameterByName" with a capital B. The collection's lookup is spelled
// "GetPlacementbyName".
unsigned cadPlacementC::GetParameter(const mzComStringC& name, cadPlacementParameterC& pOutResult) const {
    return placementTrace(kPlacementSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetParameter(const class mzComStringC "
                          "&,class TeskCadXchg::cadPlacementParameterC &) const",
                          __LINE__, "GetParameter(name, pOutResult)", [&] {
                              pOutResult = cadPlacementParameterC(dispatchOfAnswer(
                                  askPlacementObject(dispatch_, "GetParameterByName", textArgument(name))));
                          });
}

// The parameter's own object is taken through its GetDispatch and sent as the single argument of
// "AddParameter". The return code of GetDispatch and the catalog's answer are both ignored.
unsigned cadPlacementC::AddParameter(cadPlacementParameterC& parameter) {
    return placementTrace(kPlacementSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementC::AddParameter(class "
                          "TeskCadXchg::cadPlacementParameterC &)",
                          __LINE__, "AddParameter(parameter)", [&] {
                              // This starts null, so a parameter handle holding no object is still
                              // sent, as a null object argument.
                              mzComPtrT<mzIDispatch> object;
                              parameter.GetDispatch(object);
                              askPlacementObject(dispatch_, "AddParameter", objectArgument(mzIDispatchC(object)));
                          });
}

unsigned cadPlacementC::GetCountComponentPathEntries(int& pOutResult) const {
    return placementTrace(
        kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetCountComponentPathEntries(int &) const", __LINE__,
        "GetCountComponentPathEntries(pOutResult)",
        [&] { askConverted(dispatch_, "GetCountComponentPathEntries", mzComVariantArrayC(), pOutResult); });
}

// index goes out as one int argument, and the entry comes back as an int. The index is not checked
// against GetCountComponentPathEntries.
unsigned cadPlacementC::GetComponentPathEntry(int index, int& pOutResult) const {
    return placementTrace(kPlacementSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementC::GetComponentPathEntry(int,int &) const",
                          __LINE__, "GetComponentPathEntry(index, pOutResult)",
                          [&] { askConverted(dispatch_, "GetComponentPathEntry", intArgument(index), pOutResult); });
}

// The value goes out as one int argument to "AddComponentPathEntry", and the catalog's answer is
// discarded.
unsigned cadPlacementC::AddComponentPathEntry(int value) {
    return placementTrace(kPlacementSource, "unsigned int __cdecl TeskCadXchg::cadPlacementC::AddComponentPathEntry(int)",
                          __LINE__, "AddComponentPathEntry(value)",
                          [&] { askPlacementObject(dispatch_, "AddComponentPathEntry", intArgument(value)); });
}

}  // namespace TeskCadXchg
