/*
 * Reads a document's NAME and MIDENT strings, and reads or writes the double under its
 * preferences' UNITBASE child, creating each child on first access.
 */
#include "mDocument.h"

mzComStringC mDocumentC::getName() { return getTypedProperty<metaObjStrC>(*this, "NAME"); }
mzComStringC mDocumentC::getMident() { return getTypedProperty<metaObjStrC>(*this, "MIDENT"); }

double mDocumentPrefsC::getUnitBase(int* found) {
    metaObjDoubleC value(getOrCreateChild("UNITBASE"), 0);
    return value.get(found);
}

void mDocumentPrefsC::setUnitBase(double unit) {
    metaObjDoubleC value(getOrCreateChild("UNITBASE"), 0);
    value.set(unit);
}
