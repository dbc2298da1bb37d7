// The parameter handle of a placement.
#include "TeskCadXchgPlacementParameter.h"

#include "TeskCadXchgPlacementTrace.h"

namespace TeskCadXchg {

namespace {

// The source name under which every trace record of this file is filed, both the lifetime records
// and those written through placementTrace.
const char* const kParameterSource = "TeskCadXchg\\TeskCadXchgPlacementParameter";

// Writes one trace record for a constructor, the assignment or the destructor; the full signature
// and the line identify the member in the trace.
void parameterLifeRecord(const char* signature, int line, const char* text) {
    xchgRecord(kParameterSource, logLevelTrace, signature, line, text);
}

}  // namespace

// Holds no catalog object, so each later query goes out on an empty dispatch.
cadPlacementParameterC::cadPlacementParameterC() {
    parameterLifeRecord("__cdecl TeskCadXchg::cadPlacementParameterC::cadPlacementParameterC(void)", __LINE__,
               "cadPlacementParameterC::ctor");
}

// Keeps the given dispatch; every later query is sent to this object by method name.
cadPlacementParameterC::cadPlacementParameterC(const mzComPtrT<mzIDispatch>& dispatch) : dispatch_(dispatch) {
    parameterLifeRecord("__cdecl TeskCadXchg::cadPlacementParameterC::cadPlacementParameterC(const class "
               "mzComPtrT<struct mzIDispatch> &)",
               __LINE__, "cadPlacementParameterC::ctor");
}

cadPlacementParameterC::cadPlacementParameterC(const cadPlacementParameterC& other) : dispatch_(other.dispatch_) {
    parameterLifeRecord("__cdecl TeskCadXchg::cadPlacementParameterC::cadPlacementParameterC(const class "
               "TeskCadXchg::cadPlacementParameterC &)",
               __LINE__, "cadPlacementParameterC::ctor");
}

cadPlacementParameterC& cadPlacementParameterC::operator=(const cadPlacementParameterC& other) {
    parameterLifeRecord("class TeskCadXchg::cadPlacementParameterC &__cdecl TeskCadXchg::cadPlacementParameterC::operator "
               "=(const class TeskCadXchg::cadPlacementParameterC &)",
               __LINE__, "cadPlacementParameterC::operator=");
    // Only the dispatch is taken over, after the trace record, so the record is written for a
    // self-assignment too.
    dispatch_ = other.dispatch_;
    return *this;
}

cadPlacementParameterC::~cadPlacementParameterC() {
    parameterLifeRecord("__cdecl TeskCadXchg::cadPlacementParameterC::~cadPlacementParameterC(void)", __LINE__,
               "cadPlacementParameterC::dtor");
}

// Hands out the held dispatch itself without asking the catalog; placementTrace runs the body and
// supplies the returned code.
unsigned cadPlacementParameterC::GetDispatch(mzComPtrT<mzIDispatch>& pOutValue) {
    return placementTrace(kParameterSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementParameterC::GetDispatch(class "
                          "mzComPtrT<struct mzIDispatch> &)",
                          __LINE__, "GetDispatch(pOutValue)", [&] { pOutValue = dispatch_; });
}

// Asks the held object by the name "GetName" with an empty argument list and converts its answer
// into pOutValue; GetType below differs only in the name asked.
unsigned cadPlacementParameterC::GetName(mzComStringC& pOutValue) {
    return placementTrace(kParameterSource, "unsigned int __cdecl TeskCadXchg::cadPlacementParameterC::GetName(class mzComStringC &)",
                          __LINE__, "GetName(pOutValue)",
                          [&] { askConverted(dispatch_, "GetName", mzComVariantArrayC(), pOutValue); });
}

unsigned cadPlacementParameterC::GetType(mzComStringC& pOutValue) {
    return placementTrace(kParameterSource, "unsigned int __cdecl TeskCadXchg::cadPlacementParameterC::GetType(class mzComStringC &)",
                          __LINE__, "GetType(pOutValue)",
                          [&] { askConverted(dispatch_, "GetType", mzComVariantArrayC(), pOutValue); });
}

// Unlike GetName and GetType, the answer comes through askPlacementObject and is assigned as a
// variant, with no conversion to text.
unsigned cadPlacementParameterC::GetValue(mzComVariantC& pOutValue) {
    return placementTrace(kParameterSource, "unsigned int __cdecl TeskCadXchg::cadPlacementParameterC::GetValue(class mzComVariantC &)",
                          __LINE__, "GetValue(pOutValue)",
                          [&] { pOutValue = askPlacementObject(dispatch_, "GetValue", mzComVariantArrayC()); });
}

unsigned cadPlacementParameterC::SetValue(mzComVariantC value) {
    return placementTrace(kParameterSource, "unsigned int __cdecl TeskCadXchg::cadPlacementParameterC::SetValue(class mzComVariantC)",
                          __LINE__, "SetValue(value)", [&] {
                              // The arguments are a list of one, the given value, in the same form
                              // in which the getters pass an empty list.
                              mzComVariantArrayC arguments;
                              arguments.append(value);
                              askPlacementObject(dispatch_, "GetValue", arguments);
                          });
}

}  // namespace TeskCadXchg
