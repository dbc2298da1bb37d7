// Questions the placement strategies ask of Solid Edge documents: whether
// one may be changed, and the modelling mode a placement into a part needs.
#include "TeskCadWinCOM.h"
#include "placementStrategies.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

constexpr DISPID kActiveDocument = 2;
constexpr DISPID kModelingMode = 24753;

// "ReadOnly" as a 16-bit integer; a read that fails counts as non-zero.
short readOnlyOf(IDispatch* document) {
    TeskCadWin::invokeHelperC helper;
    short value = 1;
    try {
        if (helper.getProperty(document, "ReadOnly", value) != 0) return 1;
    } catch (const _com_error&) {
        return 1;
    }
    return value;
}

}  // namespace

bool isWriteProtected(IDispatch* document) {
    TeskCadWin::invokeHelperC helper;
    long status = 0;
    if (helper.getProperty(document, "Status", status) == 0 && (status == 3 || status == 4)) return true;
    if (readOnlyOf(document) == 0) return false;
    VARIANT ignored;
    VariantInit(&ignored);
    helper.callMethod(document, "SeekWriteAccess", ignored, short(-1));
    VariantClear(&ignored);
    return readOnlyOf(document) != 0;
}

void changeModelingMode(IDispatch* application) {
    if (!application) throw _com_error(E_POINTER);
    dispatchT active = seCom::getObject(application, kActiveDocument);
    if (!active) return;
    // A document that is no part document is left alone; another failure of
    // the query raises.
    IUnknown* part = seCom::query(active, SolidEdgePart::IID_PartDocument);
    if (!part) return;
    part->Release();
    if (seCom::toLong(seCom::get(active, kModelingMode)) == 1) seCom::put(active, kModelingMode, seCom::i4(2));
}

}  // namespace PlacementStrategies
