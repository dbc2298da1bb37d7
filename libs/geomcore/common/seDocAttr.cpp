/*
 * Builds a document's identifier text by writing IDENT into a fresh DOCATTR tree and turning that
 * tree into text.
 */
#include "seDocAttr.h"

#include "metaObjScalar.h"

void seDocAttrC::setIdent(const mzComStringC& text) { metaObjStrC(getOrCreateChild("IDENT"), 0).set(text); }

mzComStringC documentIdentifierText(const mzComStringC& ident) {
    metaObjectC holder(mzComStringC("DOCATTR", -1), 1);
    seDocAttrC attributes(holder.getTreePtr(), 0);
    attributes.setIdent(ident);
    return attributes.getText(1, 0);
}
