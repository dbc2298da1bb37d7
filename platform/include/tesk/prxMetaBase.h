// The catalog meta object's interface "prxMetaBaseI", as the add-in and the
// catalog engine both see it.
#pragma once

#include "tesk/IMetaTreeApi.h"
#include "tesk/mzBase.h"

// A catalog meta object: an engine object wrapping one node of a meta tree.
// The operations follow the three of mzIUnknown in this order.
struct prxMetaBaseI : mzIUnknown {
    // The node the object wraps (null before it is bound); the int is a
    // mode the stand-in's objects do not look at (callers pass 0).
    virtual unsigned getMetaTreePtr(metaNodeH* out, int mode) = 0;  // 3
    // Binds the object to the node.
    virtual unsigned setMetaTreePtr(metaNodeH node, int mode) = 0;  // 4
};
