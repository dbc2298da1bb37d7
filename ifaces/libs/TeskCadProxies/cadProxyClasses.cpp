// The table of the library's scripting classes.
#include "cadProxyClasses.h"

#include <iterator>

#include "cadApplicationWindow.h"
#include "cadAttribute.h"
#include "cadAttributeUtils.h"
#include "cadCommandManager.h"
#include "cadConstantFactory.h"
#include "cadDialog.h"
#include "cadDialogCallback.h"
#include "cadDialogManager.h"
#include "cadDistanceAnalysis.h"
#include "cadDocument.h"
#include "cadDocumentWindow.h"
#include "cadEventManager.h"
#include "cadExportManager.h"
#include "cadGeometryItem.h"
#include "cadManager.h"
#include "cadNativeCheckin.h"
#include "cadObjectFactory.h"
#include "cadOptionManager.h"
#include "cadProxyInfo.h"
#include "cadScriptingRoot.h"
#include "cadStartInfo.h"

namespace TeskCadProxies {

const cadProxyClassInfoF* cadProxyClassInfoGetters(std::size_t* count) {
    static const cadProxyClassInfoF getters[] = {
        &cadDialogManagerC::classInfo,
        &cadDialogC::classInfo,
        &cadDialogCallbackC::classInfo,
        &cadStartInfoC::classInfo,
        &cadProxyInfoC::classInfo,
        &cadScriptingRootC::classInfo,
        &cadCommandManagerC::classInfo,
        &cadCommandC::classInfo,
        &cadEventManagerC::classInfo,
        &cadEventC::classInfo,
        &cadOptionManagerC::classInfo,
        &cadOptionsProviderC::classInfo,
        &cadOptionCallbackC::classInfo,
        &cadExportManagerC::classInfo,
        &cadExportHistoryEntryC::classInfo,
        &cadWindowC::classInfo,
        &cadDocumentWindowC::classInfo,
        &cadApplicationWindowC::classInfo,
        &cadManagerC::classInfo,
        &cadObjectFactoryC::classInfo,
        &cadObjectBuilderC::classInfo,
        &cadNativeCheckinC::classInfo,
        &cadConstantFactoryC::classInfo,
        &cadAttributeUtilsC::classInfo,
        &cadDistanceAnalysisC::classInfo,
        &cadObjectC::classInfo,
        &cadGeometryItemC::classInfo,
        &cadAttributeC::classInfo,
        &cadDocumentC::classInfo,
    };
    if (count) *count = std::size(getters);
    return getters;
}

}  // namespace TeskCadProxies
