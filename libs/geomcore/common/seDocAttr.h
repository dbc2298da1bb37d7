// The document attribute record "DOCATTR" whose text a built document keeps
// as its identifier property.
#pragma once

#include "metaObject.h"

class seDocAttrC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(seDocAttrC, metaObjectC)
    ~seDocAttrC() override = default;
    // The text of "IDENT", created when missing.
    void setIdent(const mzComStringC& text);
};

// The identifier text of a document: a new "DOCATTR" holding "IDENT" :=
// ident, written as meta tree text.
mzComStringC documentIdentifierText(const mzComStringC& ident);
