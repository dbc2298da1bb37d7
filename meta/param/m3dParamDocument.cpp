#include "m3dParamDocument.h"

mzComStringC m3dParamDocumentC::typeKey() { return mzComStringC("PDOC", -1); }
