// One named parameter of a placement of the catalog's place-manager dialog
// (a connection point name, an axis or direction name, a flag, a matrix): a
// thin handle on the catalog's parameter object. Every query is one call by
// name on the held object; nothing is cached. Construction, copy,
// assignment and destruction each write one trace record at level 5000.
#pragma once

#include "mzComDispatch.h"
#include "mzComString.h"
#include "mzComVariant.h"

namespace TeskCadXchg {

class cadPlacementParameterC {
public:
    cadPlacementParameterC();
    explicit cadPlacementParameterC(const mzComPtrT<mzIDispatch>& dispatch);
    cadPlacementParameterC(const cadPlacementParameterC& other);
    cadPlacementParameterC& operator=(const cadPlacementParameterC& other);
    ~cadPlacementParameterC();

    // Each returns 0. A failed call leaves the out value as the conversion
    // of an empty answer leaves it (unchanged for texts), so callers pass
    // fresh values.
    unsigned GetDispatch(mzComPtrT<mzIDispatch>& pOutValue);
    unsigned GetName(mzComStringC& pOutValue);
    unsigned GetType(mzComStringC& pOutValue);
    // The answer copied unchanged; empty for a parameter on a null object.
    unsigned GetValue(mzComVariantC& pOutValue);
    // Sends the value under "GetValue" (the catalog's object names no
    // setter); the answer is not looked at.
    unsigned SetValue(mzComVariantC value);

    const mzIDispatchC& dispatch() const { return dispatch_; }

private:
    mzIDispatchC dispatch_;
};

}  // namespace TeskCadXchg
