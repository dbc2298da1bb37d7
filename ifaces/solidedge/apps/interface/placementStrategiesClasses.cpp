// The four Solid Edge strategies as the placement manager makes and
// registers them. Until their placements are built they apply to nothing.
#include "placementStrategies.h"

namespace PlacementStrategies {

unsigned SEBaseStrategy::GetName(mzComStringC& pOutResult) {
    pOutResult = mzComStringC("");
    return 0;
}

unsigned SEBaseStrategy::GetDescription(mzComStringC& pOutResult) {
    pOutResult = mzComStringC("");
    return 0;
}

unsigned SEBaseStrategy::Supports(TeskCadXchg::cadPlacementC&, bool& pOutResult) {
    pOutResult = false;
    return 0;
}

unsigned SEBaseStrategy::PrepareExecute(bool& pOutResult) {
    pOutResult = false;
    return 0;
}

unsigned SEBaseStrategy::Execute(TeskCadXchg::cadPlacementC&, mzComStringC&) { return 0; }

unsigned SEBaseStrategy::EndExecute() {
    patternNums.clear();
    return 0;
}

TouchSurfaceStrategy::TouchSurfaceStrategy() {
    SetIconNameKey(mzComStringC("PL_StrategyTouchIcon"));
    SetIconPreviewNameKey(mzComStringC("PL_StrategyTouchPreview"));
}

}  // namespace PlacementStrategies
