// The placement collection handle.
#include "TeskCadXchgPlacementCollection.h"

#include "TeskCadXchgPlacementTrace.h"

namespace TeskCadXchg {

namespace {

// The source name for the lifetime records and for every placementTrace call of the collection
// handle.
const char* const kCollectionSource = "TeskCadXchg\\TeskCadXchgPlacementCollection";

// Every constructor, the copy, the assignment and the destructor write one Trace-level record, so
// copies of the handle can be followed in the log.
void collectionLifeRecord(const char* signature, int line, const char* text) {
    xchgRecord(kCollectionSource, logLevelTrace, signature, line, text);
}

}  // namespace

// The default handle holds a null object. Calls on it still go through placementTrace and
// askPlacementObject.
cadPlacementCollectionC::cadPlacementCollectionC() {
    collectionLifeRecord("__cdecl TeskCadXchg::cadPlacementCollectionC::cadPlacementCollectionC(void)", __LINE__,
               "cadPlacementCollectionC::ctor");
}

cadPlacementCollectionC::cadPlacementCollectionC(const mzComPtrT<mzIDispatch>& dispatch) : dispatch_(dispatch) {
    collectionLifeRecord("__cdecl TeskCadXchg::cadPlacementCollectionC::cadPlacementCollectionC(const class "
               "mzComPtrT<struct mzIDispatch> &)",
               __LINE__, "cadPlacementCollectionC::ctor");
}

// A copy holds the same catalog object; no new collection is made.
cadPlacementCollectionC::cadPlacementCollectionC(const cadPlacementCollectionC& other) : dispatch_(other.dispatch_) {
    collectionLifeRecord("__cdecl TeskCadXchg::cadPlacementCollectionC::cadPlacementCollectionC(const class "
               "TeskCadXchg::cadPlacementCollectionC &)",
               __LINE__, "cadPlacementCollectionC::ctor");
}

// The record is written before dispatch_ is replaced. Self-assignment just copies the pointer onto
// itself.
cadPlacementCollectionC& cadPlacementCollectionC::operator=(const cadPlacementCollectionC& other) {
    collectionLifeRecord("class TeskCadXchg::cadPlacementCollectionC &__cdecl TeskCadXchg::cadPlacementCollectionC::operator "
               "=(const class TeskCadXchg::cadPlacementCollectionC &)",
               __LINE__, "cadPlacementCollectionC::operator=");
    dispatch_ = other.dispatch_;
    return *this;
}

cadPlacementCollectionC::~cadPlacementCollectionC() {
    collectionLifeRecord("__cdecl TeskCadXchg::cadPlacementCollectionC::~cadPlacementCollectionC(void)", __LINE__,
               "cadPlacementCollectionC::dtor");
}

// No call reaches the catalog; the caller receives the held object itself and shares it.
unsigned cadPlacementCollectionC::GetDispatch(mzComPtrT<mzIDispatch>& pOutValue) {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::GetDispatch(class "
                          "mzComPtrT<struct mzIDispatch> &)",
                          __LINE__, "GetDispatch(pOutValue)", [&] { pOutValue = dispatch_; });
}

// The name is asked under "GetName" with no arguments, and the answer reaches pOutValue through
// askConverted.
unsigned cadPlacementCollectionC::GetName(mzComStringC& pOutValue) const {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::GetName(class mzComStringC &) const",
                          __LINE__, "GetName(pOutValue)",
                          [&] { askConverted(dispatch_, "GetName", mzComVariantArrayC(), pOutValue); });
}

// The count is asked under "GetCountPlacements". Its range is not checked before GetPlacement uses
// an index.
unsigned cadPlacementCollectionC::GetCountPlacements(int& pOutValue) const {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::GetCountPlacements(int &) const",
                          __LINE__, "GetCountPlacements(pOutValue)",
                          [&] { askConverted(dispatch_, "GetCountPlacements", mzComVariantArrayC(), pOutValue); });
}

// nr goes out as one int argument. The answer's object is wrapped in a new cadPlacementC that
// replaces pOutResult even when the catalog answers none.
unsigned cadPlacementCollectionC::GetPlacement(int nr, cadPlacementC& pOutResult) const {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::GetPlacement(int,class "
                          "TeskCadXchg::cadPlacementC &) const",
                          __LINE__, "GetPlacement(nr, pOutResult)", [&] {
                              pOutResult = cadPlacementC(
                                  dispatchOfAnswer(askPlacementObject(dispatch_, "GetPlacement", intArgument(nr))));
                          });
}

// The method name sent is "GetPlacementbyName", with a lowercase b, unlike cadPlacementC's
// "GetParameterByName".
unsigned cadPlacementCollectionC::GetPlacement(const mzComStringC& name, cadPlacementC& pOutResult) const {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::GetPlacement(const class "
                          "mzComStringC &,class TeskCadXchg::cadPlacementC &) const",
                          __LINE__, "GetPlacement(name, pOutResult)", [&] {
                              pOutResult = cadPlacementC(dispatchOfAnswer(
                                  askPlacementObject(dispatch_, "GetPlacementbyName", textArgument(name))));
                          });
}

// The placement's object comes from its GetDispatch and is sent as the single argument. A handle
// holding no object is still sent, as null.
unsigned cadPlacementCollectionC::AddPlacement(cadPlacementC& placement) {
    return placementTrace(kCollectionSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::AddPlacement(class "
                          "TeskCadXchg::cadPlacementC &)",
                          __LINE__, "AddPlacement(placement)", [&] {
                              mzComPtrT<mzIDispatch> object;
                              placement.GetDispatch(object);
                              askPlacementObject(dispatch_, "AddPlacement", objectArgument(mzIDispatchC(object)));
                          });
}

// "ClearPlacements" is sent with an empty argument array, and the catalog's answer is discarded.
unsigned cadPlacementCollectionC::ClearPlacements() {
    return placementTrace(kCollectionSource, "unsigned int __cdecl TeskCadXchg::cadPlacementCollectionC::ClearPlacements(void)",
                          __LINE__, "ClearPlacements()",
                          [&] { askPlacementObject(dispatch_, "ClearPlacements", mzComVariantArrayC()); });
}

}  // namespace TeskCadXchg
