// What the record views of this folder share: their const getters read
// through the tree's scalar views, which take a writable view but do not
// change the node.
#pragma once

#include "metaObjScalar.h"

inline metaObjectC& writable(const metaObjectC& view) { return const_cast<metaObjectC&>(view); }

// The string value of the child with the key (empty when there is none).
inline mzComStringC readString(const metaObjectC& view, const char* key) {
    return getTypedProperty<metaObjStrC>(writable(view), key);
}
