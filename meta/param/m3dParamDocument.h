// The parametric document view ("PDOC"): a part family of standard bodies.
//
// Every kind of element lives in one list under the document node; a
// position in a list counts every child of the list, whatever its key, and
// is the element's identity: references store positions, and appending
// keeps every existing position. Lists are created empty the first time
// they are asked for. The element at a position is a view bound without
// ownership; a position outside the list gives an empty view.
//
// Registered under "m3dDocumentC" only, so the generic geometric
// operations of "m3dGeomOpBaseC" do not reach it; a plain document view of
// a PDOC reaches its scale, unit base and preferences.
#pragma once

#include <vector>

#include "m3dDocument.h"
#include "m3dParamAnnotation.h"
#include "m3dParamAttribute.h"
#include "m3dParamClassification.h"
#include "m3dParamFeature.h"
#include "m3dParamFeatureVector.h"
#include "m3dParamLocation.h"
#include "m3dParamModel.h"
#include "m3dParamRuntimeClass.h"
#include "m3dParamTranslation.h"
#include "metaKeys.h"

// The twenty lists: plural and singular of the operation names, the
// collection class, the element class and the list key.
#define M3D_PARAM_DOCUMENT_LISTS(X)                                                                              \
    X(Annotations, Annotation, m3dParamAnnotationsC, m3dParamAnnotationC, "PANNOS")                              \
    X(AnnotationInstances, AnnotationInstance, m3dParamAnnotationInstancesC, m3dParamAnnotationInstanceC,       \
      "PANNOIS")                                                                                                 \
    X(Attachments, Attachment, m3dParamAttachmentsC, m3dParamAttachmentC, "PATTACHS")                            \
    X(AttachmentInstances, AttachmentInstance, m3dParamAttachmentInstancesC, m3dParamAttachmentInstanceC,       \
      "PATTACHIS")                                                                                               \
    X(Attributes, Attribute, m3dParamAttributesC, m3dParamAttributeC, "PATTRS")                                  \
    X(AttributeInstances, AttributeInstance, m3dParamAttributeInstancesC, m3dParamAttributeInstanceC, "PATTRIS") \
    X(Classifications, Classification, m3dParamClassificationsC, m3dParamClassificationC, "PCLASSES")            \
    X(ClassificationEntries, ClassificationEntry, m3dParamClassificationEntriesC, m3dParamClassificationEntryC, \
      "PCLASSENTRIES")                                                                                           \
    X(ClassificationEntryInstances, ClassificationEntryInstance, m3dParamClassificationEntryInstancesC,         \
      m3dParamClassificationEntryInstanceC, "PCLASSENTRYIS")                                                     \
    X(ClassificationValues, ClassificationValue, m3dParamClassificationValuesC, m3dParamClassificationValueC,   \
      "PCLASSVALUES")                                                                                            \
    X(ClassificationValueInstances, ClassificationValueInstance, m3dParamClassificationValueInstancesC,         \
      m3dParamClassificationValueInstanceC, "PCLASSVALUEIS")                                                     \
    X(Features, Feature, m3dParamFeaturesC, m3dParamFeatureC, "PFEATS")                                          \
    X(FeatureInstances, FeatureInstance, m3dParamFeatureInstancesC, m3dParamFeatureInstanceC, "PFEATIS")         \
    X(FeatureVectors, FeatureVector, m3dParamFeatureVectorsC, m3dParamFeatureVectorC, "PFEATVECS")               \
    X(FeatureVectorDescs, FeatureVectorDesc, m3dParamFeatureVectorDescsC, m3dParamFeatureVectorDescC,           \
      "PFEATVECDESCS")                                                                                           \
    X(Locations, Location, m3dParamLocationsC, m3dParamLocationC, "PLOCS")                                       \
    X(Models, Model, m3dParamModelsC, m3dParamModelC, "PMODELS")                                                 \
    X(ModelInstances, ModelInstance, m3dParamModelInstancesC, m3dParamModelInstanceC, "PMODELIS")                \
    X(RuntimeClasses, RuntimeClass, m3dParamRuntimeClassesC, m3dParamRuntimeClassC, "PRCCS")                     \
    X(RuntimeClassProperties, RuntimeClassProperty, m3dParamRuntimeClassPropertiesC,                            \
      m3dParamRuntimeClassPropertyC, "PRCCPS")

// A collection: every child of the list node, of any key, addressed by
// position.
template <class ElementT>
class m3dParamCollectionT : public metaObjKeyContainerTemplateC<ElementT> {
public:
    META_VIEW_CONSTRUCTORS(m3dParamCollectionT, metaObjKeyContainerTemplateC<ElementT>)
    ~m3dParamCollectionT() override = default;

    // The number of children, of any key.
    int getCount() const { return this->getChildCount(); }
    // The child at the position, not owned; an empty view outside the list.
    ElementT getAt(int position) const {
        return ElementT(position < 0 ? metaTreePtrT() : this->getChildAt(position), 0);
    }
};

#define M3D_PARAM_COLLECTION_CLASS(plural, singular, cls, element, key) \
    class cls : public m3dParamCollectionT<element> {                  \
    public:                                                            \
        META_VIEW_CONSTRUCTORS(cls, m3dParamCollectionT<element>)      \
        ~cls() override = default;                                     \
        static const mzComStringC& typeKey() { return metaKeyOnce<key>(); } \
    };
M3D_PARAM_DOCUMENT_LISTS(M3D_PARAM_COLLECTION_CLASS)
#undef M3D_PARAM_COLLECTION_CLASS

// The document preferences "PDOCPREFS": "UNITBASE" (the length of the
// document's unit; 0 or missing counts as 1), "DESIGNUNITBASE", "ROOTMODEL"
// (the NAME of the root model) and "SELECTEDINSTANCE" (the NAME of the root
// model's selected instance).
class m3dParamDocumentPreferencesC : public m3dDocPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamDocumentPreferencesC, m3dDocPrefsC)
    ~m3dParamDocumentPreferencesC() override = default;

    static const mzComStringC& typeKey();

    // The strings (found or created); empty with *found 0 when missing.
    mzComStringC getRootModel(int* found);
    mzComStringC getSelectedInstance(int* found);
};

class m3dParamDocumentC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamDocumentC, m3dDocumentC)
    ~m3dParamDocumentC() override = default;

    static const mzComStringC& typeKey();

    // Per list: the collection (found or created), the number of its
    // children, the element at a position and the append of the element's
    // own node (not a copy; the caller hands a node nobody owns). Every
    // append answers 1, addAttachmentInstance 1 only when it appended.
#define M3D_PARAM_DOCUMENT_LIST_OPERATIONS(plural, singular, cls, element, key) \
    cls get##plural();                                                          \
    int get##singular##Count();                                                 \
    element get##singular(int position);                                        \
    int add##singular(const element& entry);
    M3D_PARAM_DOCUMENT_LISTS(M3D_PARAM_DOCUMENT_LIST_OPERATIONS)
#undef M3D_PARAM_DOCUMENT_LIST_OPERATIONS

    m3dParamDocumentPreferencesC getDocPreferences();

    // The first element whose NAME (TYPE) equals the text exactly; an empty
    // view when none does.
    m3dParamClassificationC findClassification(const mzComStringC& name);
    m3dParamModelC findModel(const mzComStringC& name);
    m3dParamFeatureVectorDescC findFeatureVectorDesc(const mzComStringC& type);

    // The position of the first feature vector of that TYPE whose first
    // elements of each kind equal the given ones (numbers within 1e-8 per
    // element, texts exactly); elements beyond the given ones are not
    // looked at. -1 when none matches.
    int findFeatureVector(const mzComStringC& type, const std::vector<int>& longs, const std::vector<double>& doubles,
                          const std::vector<mzComStringC>& strings, const std::vector<point2dS>& vectors2d,
                          const std::vector<point3dS>& vectors3d);
    // The position of the first location of that TYPE whose matrix equals
    // the given one within 1e-8 per element; -1 when none.
    int findLocation(int type, const double matrix[16]);
    // The same with the first values of the location.
    int findLocationByValues(int type, const std::vector<double>& values);
    // Whether no element of the two matrices differs by more than tolerance.
    static bool matricesEqual(const double a[16], const double b[16], double tolerance);

    // The model the preferences' ROOTMODEL names, and its instance that
    // SELECTEDINSTANCE names; empty views when there is none.
    m3dParamModelC getRootModel();
    m3dParamModelInstanceC getSelectedInstance();

    // The owners' own lookups by name or identifier.
    m3dParamAttributeC findAttribute(m3dParamModelC& model, const mzComStringC& name);
    m3dParamAttributeInstanceC findAttributeInstance(m3dParamModelInstanceC& instance, const mzComStringC& name);
    m3dParamClassificationEntryC findClassificationEntry(m3dParamClassificationC& classification,
                                                         const mzComStringC& classId);
    m3dParamFeatureC findFeature(m3dParamModelC& model, const mzComStringC& name);
    m3dParamFeatureInstanceC findFeatureInstance(m3dParamModelInstanceC& instance, const mzComStringC& name);
    m3dParamModelInstanceC findModelInstance(m3dParamModelC& model, const mzComStringC& name);

    // Scales every location and every feature vector in place, referenced
    // or not; 1.
    int scale(double factor) override;
    // The root model's transform: its instances move, copied on write;
    // without a root model nothing changes. 1.
    int transform(const double matrix[16]) override;
    // A list holding the document's own node.
    metaNodeListT getDocumentNodes() override;
    // From the current unit base (0 or missing: 1) to the new one: every
    // location and vector scaled by current / new, then "UNITBASE" written.
    // A new base of 0, one that is not a finite number, or the current one
    // changes nothing. The flag plays no part.
    void setUnitBase(double unit, bool withSubDocuments) override;
    // "PDOCPREFS", found or created.
    m3dDocPrefsC getDocPrefs() override;
};
