/*
 * Stores and reads one call's response text in the record's "RESTEXT" string child.
 */
#include "mDllIfaceExecuteIO.h"

#include "metaObjScalar.h"

void mDllIfaceExecuteIOC::setResultText(const mzComStringC& text) {
    setTypedProperty<metaObjStrC>(*this, "RESTEXT", text);
}

mzComStringC mDllIfaceExecuteIOC::getResultText() { return getTypedProperty<metaObjStrC>(*this, "RESTEXT"); }
