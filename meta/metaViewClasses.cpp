/*
 * Registers the view classes with the global interface registry and answers questions about that
 * registration. The registeredViews table holds one row per key and interface, built by
 * META_VIEW_ROW from the view class, its interface and the base it is handed out through.
 * registerViewClasses walks the rows in order, registers each factory under the interface's index
 * and logs every refusal. Its result is stored once in viewClassesRegistered while this file's
 * statics are initialised. metaViewClassesRegistered, metaRegisteredViews and
 * metaRegisteredViewCount then only read that flag and the table, and none of them registers
 * anything again.
 */
#include "metaViewClasses.h"

#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "m2dDocument.h"
#include "m2dText.h"
#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dBoundingBox.h"
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dMate.h"
#include "m3dParamDocument.h"
#include "m3dPart.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "mBaseShape2d.h"
#include "mExtAttr.h"
#include "mGeomRepresentation.h"
#include "mMeshDoc.h"
#include "mMeshPart.h"
#include "metaObjectCRC.h"
#include "metaObjectRef.h"
#include "mzComLog.h"

namespace {

// The level of the table's error records.
constexpr int kViewTableErrorLevel = 50000;

// One row: node key, interface class I, view class T and the Base through
// which T's prototypes are handed out. Rows of one interface never repeat a
// key (the registry would keep the later one).
template <class I, class T>
constexpr const char* interfaceNameOf() {
    // A row whose view class does not derive from the named interface stops the build here,
    // instead of registering a factory that hands out the wrong type.
    static_assert(std::is_base_of_v<I, T>, "a class is registered under an interface it implements");
    // The row carries the interface's kInterfaceName; registration turns it into an index through
    // interfaceIndexOf<I>, and metaRegisteredViewCount compares against this same text with
    // strcmp.
    return I::kInterfaceName;
}

// The row's copy of the class's type key, whatever form the class returns
// it in.
template <class T>
mzComStringC typeKeyOf() {
    // Rows need one function signature for every class: some typeKey functions return a const
    // reference and others a value, and returning through mzComStringC gives both the same shape.
    return T::typeKey();
}

// The braces fill metaRegisteredViewS by position, so the order of these eight values must match
// its members. #T and #Base store the class names as spelled here, which is the text logRefusedRow
// later prints. The factory is createHelper of metaObjectInterfaceHelperC<T, Base>, so both the
// view class and the base decide what a lookup returns.
#define META_VIEW_ROW(key, I, T, Base)                                                                  \
    metaRegisteredViewS {                                                                                \
        key, interfaceNameOf<I, T>(), #T, #Base, &typeid(T), &interfaceIndexOf<I>,                       \
            &metaObjectInterfaceHelperC<T, Base>::createHelper, &typeKeyOf<T>                            \
    }

// One key can appear under several interfaces, as BASE, CUT or PLANE do under both the feature
// interface and m3dGeomOpBaseC, and each such row is registered separately. Base does not always
// equal the interface: SKETCH under m3dGeomOpBaseC goes through m3dFeatGenC, and the mesh
// documents go through mMesh3dBaseC. registerViewClasses and metaRegisteredViews see the rows in
// the order written here.
const metaRegisteredViewS registeredViews[] = {
    // 2D documents.
    META_VIEW_ROW("DRAWING", m2dDocumentC, m2dDrawingC, m2dBaseObjC),
    META_VIEW_ROW("FIGURE", m2dDocumentC, m2dFigureC, m2dBaseObjC),

    // 3D documents.
    META_VIEW_ROW("ASSEMBLY", m3dDocumentC, m3dAsmC, m3dGeomOpBaseC),
    META_VIEW_ROW("PDOC", m3dDocumentC, m3dParamDocumentC, m3dGeomOpBaseC),
    META_VIEW_ROW("PART", m3dDocumentC, m3dPartC, m3dGeomOpBaseC),

    // Feature views: the feature interface by item key.
    META_VIEW_ROW("BASE", m3dFeatGenC, m3dFeatBaseC, m3dFeatGenC),
    META_VIEW_ROW("BLEND", m3dFeatGenC, m3dFeatBlendC, m3dFeatGenC),
    META_VIEW_ROW("CUT", m3dFeatGenC, m3dFeatCutC, m3dFeatGenC),
    META_VIEW_ROW("DRILLING", m3dFeatGenC, m3dFeatDrillingC, m3dFeatGenC),
    META_VIEW_ROW("FEATPATTERN", m3dFeatGenC, m3dFeatPatternC, m3dFeatGenC),
    META_VIEW_ROW("PLANE", m3dFeatGenC, m3dPlaneC, m3dFeatGenC),
    META_VIEW_ROW("SKETCH", m3dFeatGenC, m3dSketchC, m3dFeatGenC),
    META_VIEW_ROW("SWEEP", m3dFeatGenC, m3dFeatSweepC, m3dFeatGenC),

    // Scale and transform of features, their records and the part's items.
    META_VIEW_ROW("BASE", m3dGeomOpBaseC, m3dFeatBaseC, m3dGeomOpBaseC),
    META_VIEW_ROW("BLEND", m3dGeomOpBaseC, m3dFeatBlendC, m3dGeomOpBaseC),
    META_VIEW_ROW("BLENDFACES", m3dGeomOpBaseC, m3dFeatBlendFacesC, m3dGeomOpBaseC),
    META_VIEW_ROW("BLENDFACESINTER", m3dGeomOpBaseC, m3dFeatBlendFacesIntersectionC, m3dGeomOpBaseC),
    META_VIEW_ROW("BLENDSURREF", m3dGeomOpBaseC, m3dBlendRefSurfaceC, m3dGeomOpBaseC),
    META_VIEW_ROW("CUT", m3dGeomOpBaseC, m3dFeatCutC, m3dGeomOpBaseC),
    META_VIEW_ROW("DRILLING", m3dGeomOpBaseC, m3dFeatDrillingC, m3dGeomOpBaseC),
    META_VIEW_ROW("FEATPATTERN", m3dGeomOpBaseC, m3dFeatPatternC, m3dGeomOpBaseC),
    META_VIEW_ROW("FPBASEFEAT", m3dGeomOpBaseC, m3dFeatPatternBaseFeatC, m3dGeomOpBaseC),
    META_VIEW_ROW("FPSKETCH", m3dGeomOpBaseC, m3dFeatPatternSketchC, m3dGeomOpBaseC),
    META_VIEW_ROW("ITEMS", m3dGeomOpBaseC, m3dPartItemsC, m3dGeomOpBaseC),
    META_VIEW_ROW("PLANE", m3dGeomOpBaseC, m3dPlaneC, m3dGeomOpBaseC),
    META_VIEW_ROW("SWEEP", m3dGeomOpBaseC, m3dFeatSweepC, m3dGeomOpBaseC),

    // Scale and transform of 3D objects.
    META_VIEW_ROW("ANNOTATIONCONTHREADSPEC", m3dGeomOpBaseC, m3dAnnotationConicThreadSpecificationC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONCOSSKETCH", m3dGeomOpBaseC, m3dAnnotationCosSketchC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOCUSTDIMP2P", m3dGeomOpBaseC, m3dAnnotationCustomDimP2PC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOCUSTDIMREFPOINT", m3dGeomOpBaseC, m3dAnnotationCustomDimRefPointC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOCUSTDIMREFPOINTS", m3dGeomOpBaseC, m3dAnnotationCustomDimRefPointListC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOCUSTDIMVIEW", m3dGeomOpBaseC, m3dAnnotationCustomDimViewC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOCUSTDIMVIEWLIST", m3dGeomOpBaseC, m3dAnnotationCustomDimViewListC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONCYLTHREADSPEC", m3dGeomOpBaseC, m3dAnnotationCylinderThreadSpecificationC,
                  m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONEDGE", m3dGeomOpBaseC, m3dAnnotationEdgeC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONFACE", m3dGeomOpBaseC, m3dAnnotationFaceC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONPOINT", m3dGeomOpBaseC, m3dAnnotationPointC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETCOSDRAWS", m3dGeomOpBaseC, m3dAnnotationSetCosmeticDrawsC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETCUSTOMDIM", m3dGeomOpBaseC, m3dAnnotationSetCustomDimC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETEDGE", m3dGeomOpBaseC, m3dAnnotationSetEdgeC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETFACE", m3dGeomOpBaseC, m3dAnnotationSetFaceC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETPOINT", m3dGeomOpBaseC, m3dAnnotationSetPointC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETS", m3dGeomOpBaseC, m3dAnnotationSetsC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONSETTHREAD", m3dGeomOpBaseC, m3dAnnotationSetThreadC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONTHREAD", m3dGeomOpBaseC, m3dAnnotationThreadC, m3dGeomOpBaseC),
    META_VIEW_ROW("ANNOTATIONTHREADSPEC", m3dGeomOpBaseC, m3dAnnotationThreadSpecificationContainerC,
                  m3dGeomOpBaseC),
    META_VIEW_ROW("ASSEMBLY", m3dGeomOpBaseC, m3dAsmC, m3dGeomOpBaseC),
    META_VIEW_ROW("BBOX3D", m3dGeomOpBaseC, m3dBoundingBoxC, m3dGeomOpBaseC),
    META_VIEW_ROW("CONNECT", m3dGeomOpBaseC, m3dConnectionsC, m3dGeomOpBaseC),
    META_VIEW_ROW("CONNPOINT", m3dGeomOpBaseC, m3dConnPointC, m3dGeomOpBaseC),
    META_VIEW_ROW("MATES", m3dGeomOpBaseC, m3dMatesC, m3dGeomOpBaseC),
    META_VIEW_ROW("MEMBER", m3dGeomOpBaseC, m3dMemberC, m3dGeomOpBaseC),
    META_VIEW_ROW("PART", m3dGeomOpBaseC, m3dPartC, m3dGeomOpBaseC),
    META_VIEW_ROW("SKETCH", m3dGeomOpBaseC, m3dSketchC, m3dFeatGenC),
    META_VIEW_ROW("SKETCHON", m3dGeomOpBaseC, m3dSketchOnC, m3dGeomOpBaseC),
    META_VIEW_ROW("TOOLDOC", m3dGeomOpBaseC, m3dToolDocumentC, m3dGeomOpBaseC),
    META_VIEW_ROW("TOOLDOCS", m3dGeomOpBaseC, m3dToolDocumentsC, m3dGeomOpBaseC),
    META_VIEW_ROW("TRANSZ", m3dGeomOpBaseC, m3dMateTransZC, m3dGeomOpBaseC),

    // 2D shapes, all handed out through the shape interface.
    META_VIEW_ROW("ARC", mBaseShape2dC, mBaseArc2dC, mBaseShape2dC),
    META_VIEW_ROW("CENTER", mBaseShape2dC, m3dCenterLineC, mBaseShape2dC),
    META_VIEW_ROW("CIRCLE", mBaseShape2dC, mBaseCircle2dC, mBaseShape2dC),
    META_VIEW_ROW("ELLIPSE", mBaseShape2dC, mBaseEllipse2dC, mBaseShape2dC),
    META_VIEW_ROW("ELLIPSEARC", mBaseShape2dC, mBaseEllipseArc2dC, mBaseShape2dC),
    META_VIEW_ROW("ICRV2D", mBaseShape2dC, mBaseIntCrv2dC, mBaseShape2dC),
    META_VIEW_ROW("LINE", mBaseShape2dC, mBaseLine2dC, mBaseShape2dC),
    META_VIEW_ROW("SPOINT", mBaseShape2dC, mBasePoint2dC, mBaseShape2dC),
    META_VIEW_ROW("TEXT", mBaseShape2dC, m2dTextC, mBaseShape2dC),

    // Parametric entities: scale and transform by element key; the part
    // and assembly kinds only under the model interfaces.
    META_VIEW_ROW("PANNO", m3dParamEntityC, m3dParamAnnotationC, m3dParamEntityC),
    META_VIEW_ROW("PANNOI", m3dParamEntityC, m3dParamAnnotationInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PATTACH", m3dParamEntityC, m3dParamAttachmentC, m3dParamEntityC),
    META_VIEW_ROW("PATTACHI", m3dParamEntityC, m3dParamAttachmentInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PATTR", m3dParamEntityC, m3dParamAttributeC, m3dParamEntityC),
    META_VIEW_ROW("PATTRI", m3dParamEntityC, m3dParamAttributeInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PCLASS", m3dParamEntityC, m3dParamClassificationC, m3dParamEntityC),
    META_VIEW_ROW("PCLASSENTRY", m3dParamEntityC, m3dParamClassificationEntryC, m3dParamEntityC),
    META_VIEW_ROW("PCLASSENTRYI", m3dParamEntityC, m3dParamClassificationEntryInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PCLASSVALUE", m3dParamEntityC, m3dParamClassificationValueC, m3dParamEntityC),
    META_VIEW_ROW("PCLASSVALUEI", m3dParamEntityC, m3dParamClassificationValueInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PFEAT", m3dParamEntityC, m3dParamFeatureC, m3dParamEntityC),
    META_VIEW_ROW("PFEATI", m3dParamEntityC, m3dParamFeatureInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PFEATVEC", m3dParamEntityC, m3dParamFeatureVectorC, m3dParamEntityC),
    META_VIEW_ROW("PFEATVECDESC", m3dParamEntityC, m3dParamFeatureVectorDescC, m3dParamEntityC),
    META_VIEW_ROW("PFEATVECDDESC", m3dParamEntityC, m3dParamFeatureVectorDoubleElementDescC, m3dParamEntityC),
    META_VIEW_ROW("PFEAETVECV2DESC", m3dParamEntityC, m3dParamFeatureVectorVector2dElementDescC, m3dParamEntityC),
    META_VIEW_ROW("PFEAETVECV3DESC", m3dParamEntityC, m3dParamFeatureVectorVector3dElementDescC, m3dParamEntityC),
    META_VIEW_ROW("PLOC", m3dParamEntityC, m3dParamLocationC, m3dParamEntityC),
    META_VIEW_ROW("PMODEL", m3dParamEntityC, m3dParamModelC, m3dParamEntityC),
    META_VIEW_ROW("PMODELI", m3dParamEntityC, m3dParamModelInstanceC, m3dParamEntityC),
    META_VIEW_ROW("PASM", m3dParamModelC, m3dParamAssemblyC, m3dParamModelC),
    META_VIEW_ROW("PPART", m3dParamModelC, m3dParamPartC, m3dParamModelC),
    META_VIEW_ROW("PASMI", m3dParamModelInstanceC, m3dParamAssemblyInstanceC, m3dParamModelInstanceC),
    META_VIEW_ROW("PPARTI", m3dParamModelInstanceC, m3dParamPartInstanceC, m3dParamModelInstanceC),

    // Extended attribute values and geometry representations.
    META_VIEW_ROW("EXTATTRSTR", mExtAttrBaseC, mExtAttrStrC, mExtAttrBaseC),
    META_VIEW_ROW("EXTATTRVAL", mExtAttrBaseC, mExtAttrValC, mExtAttrBaseC),
    META_VIEW_ROW("EXTATTRVAR", mExtAttrBaseC, mExtAttrVarC, mExtAttrBaseC),
    META_VIEW_ROW("ALTFMTREP", mGeomRepresentationC, mGeomRepAltFormatC, mGeomRepresentationC),
    META_VIEW_ROW("MESHREPCONTENT", mGeomRepresentationC, mMeshGeomRepContentC, mGeomRepresentationC),

    // Mesh documents.
    META_VIEW_ROW("MESHASM", mMeshDocC, mMeshAsmC, mMesh3dBaseC),
    META_VIEW_ROW("MESHPART", mMeshDocC, mMeshPartC, mMesh3dBaseC),

    // Custom storage.
    META_VIEW_ROW("MOCRC", metaObjectCustomStorageC, metaObjectCRCC, metaObjectCustomStorageC),
    META_VIEW_ROW("MOREF", metaObjectCustomStorageC, metaObjectRefC, metaObjectCustomStorageC),
};

#undef META_VIEW_ROW

// A row the registry refused: an error record naming it.
void logRefusedRow(const metaRegisteredViewS& row) {
    // Checked first, so the message string is only built when the code-track channel takes records
    // at this level.
    if (!logChannelAllows(logChannelCodetrack, kViewTableErrorLevel)) return;
    // For the mesh part row the text reads: the view registry refused the class mMeshPartC for
    // "MESHPART" under, followed by the interface name in quotes.
    std::string text = std::string("the view registry refused the class ") + row.className + " for \"" + row.key +
                       "\" under \"" + row.interfaceName + "\"";
    // The module path and function name are fixed text naming registerViewClasses, the only
    // caller, while __LINE__ is this line of the file.
    logChannelWrite(logChannelCodetrack, kViewTableErrorLevel, "meta\\metaViewClasses",
                    "bool __cdecl registerViewClasses(void)", __LINE__, mzComStringC(text.c_str(), -1));
}

// The registrations, run while the library loads. Only a table whose every
// row is in tells the registry so; with a row missing, every lookup fails
// as in a program without the table.
bool registerViewClasses() {
    // Stays true only while every registerHelper call so far has succeeded.
    bool all = true;
    metaObjectInterfaceHlpGlbC* registry = metaObjectInterfaceHlpGlbC::getInstance();
    for (const metaRegisteredViewS& row : registeredViews) {
        // A refused row does not end the loop: every later row is still registered or logged, so
        // one pass reports all refusals at once.
        if (registry->registerHelper(row.interfaceIndex(row.interfaceName), row.createHelper)) continue;
        logRefusedRow(row);
        all = false;
    }
    // With even one refusal the registry is never told the table is in, whatever the other rows
    // did; the return value repeats that outcome.
    if (all) registry->viewTableRegistered();
    return all;
}

// Runs during dynamic initialisation of this file's statics, after registeredViews because that is
// defined earlier in the same file. Code in other files that reads the flag during its own static
// initialisation may still see the zero-initialised false.
const bool viewClassesRegistered = registerViewClasses();

}  // namespace

// Returns the stored outcome; a failed registration is not retried here.
bool metaViewClassesRegistered() { return viewClassesRegistered; }

// Returns the same static array every time; count may be null when the caller only wants the
// pointer.
const metaRegisteredViewS* metaRegisteredViews(std::size_t* count) {
    // std::size takes the row count from the array type, so adding a row to the table changes it
    // without further edits.
    if (count) *count = std::size(registeredViews);
    return registeredViews;
}

// Counts the rows registered under an interface by comparing names, not types:
// mMeshDocC::kInterfaceName gives 2 (MESHASM and MESHPART) unless another interface carries the
// same name.
int metaRegisteredViewCount(const char* interfaceName) {
    int n = 0;
    for (const metaRegisteredViewS& row : registeredViews)
        if (interfaceName && std::strcmp(row.interfaceName, interfaceName) == 0) ++n;
    // The result is also 0 when the name is spelled differently from every row's kInterfaceName.
    return n;
}
