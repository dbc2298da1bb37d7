/*
 * Each getter returns the text in its named slot through readString, for example getPExpr reads
 * "PEXPR".
 */
#include "m3dParamRuntimeClass.h"

#include "m3dParamDocument.h"

mzComStringC m3dParamRuntimeClassC::getPName() { return readString("PNAME"); }

// Defines the property reference family, resolving each reference through the document's
// getRuntimeClassProperty.
M3D_PARAM_REFERENCE_FAMILY_DEFINITION(m3dParamRuntimeClassC, Property, addPropertyReference,
                                      m3dParamRuntimeClassPropertyReferencesC, m3dParamRuntimeClassPropertyC,
                                      getRuntimeClassProperty)

mzComStringC m3dParamRuntimeClassPropertyC::getPName() { return readString("PNAME"); }
mzComStringC m3dParamRuntimeClassPropertyC::getPType() { return readString("PTYPE"); }
mzComStringC m3dParamRuntimeClassPropertyC::getPValue() { return readString("PVALUE"); }
mzComStringC m3dParamRuntimeClassPropertyC::getPExpr() { return readString("PEXPR"); }
