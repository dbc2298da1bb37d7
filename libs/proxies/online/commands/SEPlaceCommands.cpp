#include "SEPlaceCommands.h"

namespace TeskCadProxies {
namespace SE {

SEPlaceDocumentCommandProxyC::SEPlaceDocumentCommandProxyC() {
    SetName(mzComStringC("PlaceDocument"));
    for (const char* name : {"MetaDocument", "CadDocument", "CadDocumentFileName"}) AddParameterName(mzComStringC(name));
}

int SEPlaceDocumentCommandProxyC::onExecute() { throw cadExceptionC(mzComStringC("Not Implemented")); }

SEPlace2dDocumentCommandProxyC::SEPlace2dDocumentCommandProxyC() {
    SetName(mzComStringC("LoadKx2AndPlace"));
    AddParameterName(mzComStringC("FileName"));
}

int SEPlace2dDocumentCommandProxyC::onExecute() { throw cadExceptionC(mzComStringC("Not Implemented")); }

}  // namespace SE
}  // namespace TeskCadProxies
