// The table of the library's scripting classes.
#include "cadProxyClasses.h"

#include <iterator>

#include "cadProxies.h"

namespace TeskCadProxies {

// Every call returns the same static array. When count is null, nothing is written and only the
// pointer is returned.
const cadProxyClassInfoF* cadProxyClassInfoGetters(std::size_t* count) {
    // Sixty getters. The array holds only function addresses, which are constant expressions, so
    // it is initialized statically and can be read even from another unit's dynamic initializer.
    // cadFaceC sits ahead of cadPlaneFaceC, and cadFeatureDefinitionC ahead of
    // cadPlaneFeatureDefinitionC.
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
        &cadEdgeC::classInfo,
        &cadLineEdgeC::classInfo,
        &cadArcEdgeC::classInfo,
        &cadUnknownEdgeC::classInfo,
        &cadFaceC::classInfo,
        &cadPlaneFaceC::classInfo,
        &cadCylinderFaceC::classInfo,
        &cadConeFaceC::classInfo,
        &cadUnknownFaceC::classInfo,
        &cadFeatureDefinitionC::classInfo,
        &cadAxisFeatureDefinitionC::classInfo,
        &cadCsysFeatureDefinitionC::classInfo,
        &cadPlaneFeatureDefinitionC::classInfo,
        &cadComponentFeatureDefinitionC::classInfo,
        &cadImportFeatureDefinitionC::classInfo,
        &cadGeometryC::classInfo,
        &cadFeatureDefinitionGeometryC::classInfo,
        &cadVertexC::classInfo,
        &cadModelDefinitionC::classInfo,
        &cadModelRepresentationC::classInfo,
        &cadModelRepresentationGeometryC::classInfo,
        &cadSelectionC::classInfo,
        &cadSelectionFilterC::classInfo,
        &cadSelectionFilterCallbackC::classInfo,
        &cadSelectionContextC::classInfo,
        &cadSelectionContextFinishedC::classInfo,
        &cadSelectionWorkflowC::classInfo,
        &cadSelectionQueryC::classInfo,
        &cadSelectionQueryCallbackC::classInfo,
        &cadSelectionQueryFinishedC::classInfo,
        &cadSelectionManagerC::classInfo,
    };
    // std::size gives the array's length, 60, at compile time. The array has no end marker, so
    // callers must stop at this count.
    if (count) *count = std::size(getters);
    // The pointer stays valid for the program's lifetime, because the array is static.
    return getters;
}

}  // namespace TeskCadProxies
