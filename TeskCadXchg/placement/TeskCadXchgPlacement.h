// One placement of the catalog's place-manager dialog: its type, name,
// preview image, named parameters and component path. A thin handle on the
// catalog's placement object; every query is one call by name on the held
// object, nothing is cached. Copies share the catalog's object.
#pragma once

#include "TeskCadXchgPlacementParameter.h"

namespace TeskCadXchg {

class cadPlacementC {
public:
    cadPlacementC() = default;
    explicit cadPlacementC(const mzComPtrT<mzIDispatch>& dispatch) : dispatch_(dispatch) {}
    explicit cadPlacementC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    // Each returns 0; see cadPlacementParameterC for failed calls.
    unsigned GetDispatch(mzComPtrT<mzIDispatch>& pOutValue);
    unsigned GetName(mzComStringC& pOutValue) const;
    unsigned GetType(mzComStringC& pOutValue) const;
    unsigned GetPreviewPath(mzComStringC& pOutValue) const;
    unsigned GetCountParameters(int& pOutValue) const;
    // "GetParameter" (number) and "GetParameterByName" (name): the out
    // handle is always replaced; it holds a null object when the catalog
    // answers none.
    unsigned GetParameter(int nr, cadPlacementParameterC& pOutResult) const;
    unsigned GetParameter(const mzComStringC& name, cadPlacementParameterC& pOutResult) const;
    unsigned AddParameter(cadPlacementParameterC& parameter);
    unsigned GetCountComponentPathEntries(int& pOutResult) const;
    unsigned GetComponentPathEntry(int index, int& pOutResult) const;
    unsigned AddComponentPathEntry(int value);

    const mzIDispatchC& dispatch() const { return dispatch_; }

private:
    mzIDispatchC dispatch_;
};

}  // namespace TeskCadXchg
