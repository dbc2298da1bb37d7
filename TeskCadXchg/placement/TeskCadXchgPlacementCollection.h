// A collection of placements of the catalog's place-manager dialog: a thin
// handle on the catalog's collection object, queried by name. Construction,
// copy, assignment and destruction each write one trace record at level
// 5000.
#pragma once

#include "TeskCadXchgPlacement.h"

namespace TeskCadXchg {

class cadPlacementCollectionC {
public:
    cadPlacementCollectionC();
    explicit cadPlacementCollectionC(const mzComPtrT<mzIDispatch>& dispatch);
    cadPlacementCollectionC(const cadPlacementCollectionC& other);
    cadPlacementCollectionC& operator=(const cadPlacementCollectionC& other);
    ~cadPlacementCollectionC();

    // Each returns 0; see cadPlacementParameterC for failed calls.
    unsigned GetDispatch(mzComPtrT<mzIDispatch>& pOutValue);
    unsigned GetName(mzComStringC& pOutValue) const;
    unsigned GetCountPlacements(int& pOutValue) const;
    // "GetPlacement" (number) and "GetPlacementbyName" (name); the out
    // handle is always replaced.
    unsigned GetPlacement(int nr, cadPlacementC& pOutResult) const;
    unsigned GetPlacement(const mzComStringC& name, cadPlacementC& pOutResult) const;
    unsigned AddPlacement(cadPlacementC& placement);
    unsigned ClearPlacements();

    const mzIDispatchC& dispatch() const { return dispatch_; }

private:
    mzIDispatchC dispatch_;
};

}  // namespace TeskCadXchg
