// The scripting classes of the library by name, and their converters from a
// dispatch, declared once: the classes refer to each other (the scripting
// root hands out most of them, and most of them take or return the root),
// so each class header can name the others before they are complete.
#pragma once

#include "cadProxyFamily.h"

namespace TeskCadProxies {

// Declarations only: until its own header is included, each class named here is an incomplete
// type. A function declaration can still use it as a parameter or return type, but no member of it
// can be called.
class cadScriptingRootC;
class cadCommandManagerC;
class cadCommandC;
class cadEventManagerC;
class cadEventC;
// The three option classes. cadOptionManager.h uses cadOptionCallbackC and cadOptionsProviderC in
// its signatures and gets their full definitions by including their headers.
class cadOptionManagerC;
class cadOptionsProviderC;
class cadOptionCallbackC;
class cadDialogManagerC;
class cadExportManagerC;
class cadExportHistoryEntryC;
class cadWindowC;
class cadDocumentWindowC;
class cadApplicationWindowC;
class cadManagerC;
class cadStartInfoC;
class cadProxyInfoC;
// Named here, but no converter specialization for it is declared in this header, though
// cadProxyClasses.cpp still lists its classInfo.
class cadObjectFactoryC;
class cadObjectBuilderC;
// Like cadObjectFactoryC, cadNativeCheckinC gets no converter declaration below.
class cadNativeCheckinC;
class cadConstantFactoryC;
class cadAttributeUtilsC;
class cadDistanceAnalysisC;
// cadObjectC and the geometry, model and selection classes that follow. Their converters are
// declared below in a different order, which makes no difference to the compiler.
class cadObjectC;
class cadGeometryItemC;
class cadGeometryC;
class cadVertexC;
class cadModelDefinitionC;
class cadModelRepresentationC;
class cadFeatureDefinitionGeometryC;
class cadModelRepresentationGeometryC;
class cadSelectionManagerC;
class cadSelectionC;
class cadSelectionFilterC;
class cadSelectionFilterCallbackC;
class cadSelectionContextC;
class cadSelectionContextFinishedC;
class cadSelectionWorkflowC;
class cadSelectionQueryC;
class cadSelectionQueryCallbackC;
class cadSelectionQueryFinishedC;
class cadAttributeC;
class cadDocumentC;
class cadEdgeC;
class cadLineEdgeC;
class cadArcEdgeC;
class cadUnknownEdgeC;
// The face kinds. cadPlaneFaceC derives from cadFaceC through familyInterfaceT, and its wrapper
// derives from cadFaceVBST.
class cadFaceC;
class cadPlaneFaceC;
class cadCylinderFaceC;
class cadConeFaceC;
class cadUnknownFaceC;
// The feature definition kinds. The plane's converter takes a feature type string along with the
// dispatch.
class cadFeatureDefinitionC;
class cadAxisFeatureDefinitionC;
class cadCsysFeatureDefinitionC;
class cadPlaneFeatureDefinitionC;
class cadComponentFeatureDefinitionC;
class cadImportFeatureDefinitionC;

// An explicit specialization must be declared before any use that would otherwise instantiate the
// primary template, or the program is ill-formed. Declaring all of them in this one header lets a
// unit that includes it convert to any listed class. Each definition lives in its class's own
// unit, as cadOptionManager.cpp shows.
template <>
ProxyPtrT<cadScriptingRootC> proxyFromDispatch<cadScriptingRootC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadCommandManagerC> proxyFromDispatch<cadCommandManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadCommandC> proxyFromDispatch<cadCommandC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadEventManagerC> proxyFromDispatch<cadEventManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadEventC> proxyFromDispatch<cadEventC>(const mzIDispatchC& dispatch);
// The option headers declare this same specialization again. A repeated declaration is allowed
// when the signature is identical, and cadOptionManager.cpp holds the one definition.
template <>
ProxyPtrT<cadOptionManagerC> proxyFromDispatch<cadOptionManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadOptionsProviderC> proxyFromDispatch<cadOptionsProviderC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadOptionCallbackC> proxyFromDispatch<cadOptionCallbackC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadDialogManagerC> proxyFromDispatch<cadDialogManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadExportManagerC> proxyFromDispatch<cadExportManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadExportHistoryEntryC> proxyFromDispatch<cadExportHistoryEntryC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadWindowC> proxyFromDispatch<cadWindowC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadDocumentWindowC> proxyFromDispatch<cadDocumentWindowC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadApplicationWindowC> proxyFromDispatch<cadApplicationWindowC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadManagerC> proxyFromDispatch<cadManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadStartInfoC> proxyFromDispatch<cadStartInfoC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadProxyInfoC> proxyFromDispatch<cadProxyInfoC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadObjectBuilderC> proxyFromDispatch<cadObjectBuilderC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadConstantFactoryC> proxyFromDispatch<cadConstantFactoryC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadAttributeUtilsC> proxyFromDispatch<cadAttributeUtilsC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadDistanceAnalysisC> proxyFromDispatch<cadDistanceAnalysisC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadObjectC> proxyFromDispatch<cadObjectC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadGeometryItemC> proxyFromDispatch<cadGeometryItemC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadGeometryC> proxyFromDispatch<cadGeometryC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadModelRepresentationGeometryC> proxyFromDispatch<cadModelRepresentationGeometryC>(
    const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadVertexC> proxyFromDispatch<cadVertexC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadModelDefinitionC> proxyFromDispatch<cadModelDefinitionC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadModelRepresentationC> proxyFromDispatch<cadModelRepresentationC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadFeatureDefinitionGeometryC> proxyFromDispatch<cadFeatureDefinitionGeometryC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionManagerC> proxyFromDispatch<cadSelectionManagerC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionC> proxyFromDispatch<cadSelectionC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionFilterC> proxyFromDispatch<cadSelectionFilterC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionFilterCallbackC> proxyFromDispatch<cadSelectionFilterCallbackC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionContextC> proxyFromDispatch<cadSelectionContextC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionContextFinishedC> proxyFromDispatch<cadSelectionContextFinishedC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionWorkflowC> proxyFromDispatch<cadSelectionWorkflowC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionQueryC> proxyFromDispatch<cadSelectionQueryC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionQueryCallbackC> proxyFromDispatch<cadSelectionQueryCallbackC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadSelectionQueryFinishedC> proxyFromDispatch<cadSelectionQueryFinishedC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadAttributeC> proxyFromDispatch<cadAttributeC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadDocumentC> proxyFromDispatch<cadDocumentC>(const mzIDispatchC& dispatch);

// The edge, face and feature definition converters. Each returns a proxy of the exact kind named;
// for example, proxyFromDispatch<cadPlaneFaceC> gives a ProxyPtrT<cadPlaneFaceC>, not a cadFaceC
// proxy.
template <>
ProxyPtrT<cadEdgeC> proxyFromDispatch<cadEdgeC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadLineEdgeC> proxyFromDispatch<cadLineEdgeC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadArcEdgeC> proxyFromDispatch<cadArcEdgeC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadUnknownEdgeC> proxyFromDispatch<cadUnknownEdgeC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadFaceC> proxyFromDispatch<cadFaceC>(const mzIDispatchC& dispatch);
// Defined in cadPlaneFace.cpp through nativeOrWrap with cadPlaneFaceVBST, so the conversion asks
// nothing of the face's kind.
template <>
ProxyPtrT<cadPlaneFaceC> proxyFromDispatch<cadPlaneFaceC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadCylinderFaceC> proxyFromDispatch<cadCylinderFaceC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadConeFaceC> proxyFromDispatch<cadConeFaceC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadUnknownFaceC> proxyFromDispatch<cadUnknownFaceC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadFeatureDefinitionC> proxyFromDispatch<cadFeatureDefinitionC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadAxisFeatureDefinitionC> proxyFromDispatch<cadAxisFeatureDefinitionC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadCsysFeatureDefinitionC> proxyFromDispatch<cadCsysFeatureDefinitionC>(const mzIDispatchC& dispatch);
// Defined in cadPlaneFeatureDefinition.cpp through featureKindFromDispatch and planeFeatureType,
// unlike the plane face converter above.
template <>
ProxyPtrT<cadPlaneFeatureDefinitionC> proxyFromDispatch<cadPlaneFeatureDefinitionC>(const mzIDispatchC& dispatch);
template <>
ProxyPtrT<cadComponentFeatureDefinitionC> proxyFromDispatch<cadComponentFeatureDefinitionC>(const mzIDispatchC& dispatch);
// The last converter. A class added to the family needs its name and its specialization here
// before any unit calls proxyFromDispatch for it.
template <>
ProxyPtrT<cadImportFeatureDefinitionC> proxyFromDispatch<cadImportFeatureDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
