#include "m3dParamClassification.h"

#include "m3dParamDocument.h"

mzComStringC m3dParamClassificationC::typeKey() { return mzComStringC("PCLASS", -1); }

M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamClassificationC, Entry, addEntryReference,
                                      m3dParamClassificationEntryReferencesC, m3dParamClassificationEntryC,
                                      getClassificationEntry)

m3dParamClassificationEntryC m3dParamClassificationC::findEntry(const mzComStringC& classId) {
    return m3dParamFindFirst<m3dParamClassificationEntryC>(
        [&] { return getEntryCount(); }, [&](int i) { return getEntry(i); },
        [&](m3dParamClassificationEntryC& e) { return m3dParamSameText(e.getClassId(), classId); });
}

mzComStringC m3dParamClassificationEntryC::typeKey() { return mzComStringC("PCLASSENTRY", -1); }

mzComStringC m3dParamClassificationEntryC::getClassId(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "CLASSID", found);
}

int m3dParamClassificationEntryC::getClassificationIndex() { return readReference("PCLASSREF"); }

m3dParamClassificationC m3dParamClassificationEntryC::getClassification() {
    return getDocument().getClassification(getClassificationIndex());
}

mzComStringC m3dParamClassificationEntryInstanceC::typeKey() { return mzComStringC("PCLASSENTRYI", -1); }

int m3dParamClassificationEntryInstanceC::getEntryIndex() { return readReference("PCLASSENTRYREF"); }

m3dParamClassificationEntryC m3dParamClassificationEntryInstanceC::getEntry() {
    return getDocument().getClassificationEntry(getEntryIndex());
}

mzComStringC m3dParamClassificationValueC::typeKey() { return mzComStringC("PCLASSVALUE", -1); }

mzComStringC m3dParamClassificationValueInstanceC::typeKey() { return mzComStringC("PCLASSVALUEI", -1); }
