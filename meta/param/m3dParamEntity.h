// The base of every element view of a parametric document ("PDOC"), and
// the reference lists through which the elements name each other.
//
// The elements of a parametric document never contain each other. Each
// kind lives in one flat list under the document node ("PFEATS", "PLOCS",
// ...), and an element names another one by its 0-based position among all
// children of the target list: a single reference is a keyed child ("...REF")
// whose first child holds the number, a reference list a keyed child
// ("...REFS") whose children each hold one. A number is read as a double and
// truncated toward zero; a missing number reads 0. A position outside the
// target list, negative ones included, resolves to an empty view.
//
// m3dParamEntityC gives each element its document, its "NAME" and "TYPE"
// and the two geometric slots. A plain entity view on any element hands
// scale and transform on to the class registered for the node's key under
// "m3dParamEntityC"; without one it answers 1 and changes nothing.
#pragma once

#include "blockArray.h"
#include "m3dGeomOpBase.h"
#include "metaKeys.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"

class m3dParamAnnotationC;
class m3dParamAnnotationInstanceC;
class m3dParamAttachmentC;
class m3dParamAttachmentInstanceC;
class m3dParamAttributeC;
class m3dParamAttributeInstanceC;
class m3dParamClassificationC;
class m3dParamClassificationEntryC;
class m3dParamClassificationEntryInstanceC;
class m3dParamClassificationValueC;
class m3dParamClassificationValueInstanceC;
class m3dParamDocumentC;
class m3dParamFeatureC;
class m3dParamFeatureInstanceC;
class m3dParamFeatureVectorC;
class m3dParamFeatureVectorDescC;
class m3dParamLocationC;
class m3dParamModelC;
class m3dParamModelInstanceC;
class m3dParamRuntimeClassC;
class m3dParamRuntimeClassPropertyC;
class m3dParamTranslationsC;

class m3dParamEntityC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamEntityC, m3dGeomOpBaseC)
    ~m3dParamEntityC() override = default;

    static constexpr const char* kInterfaceName = "m3dParamEntityC";

    // The nearest "PDOC" above the node, not owned; an empty view when there
    // is none.
    m3dParamDocumentC getDocument() const;
    // The strings "NAME" and "TYPE" (found or created); empty when missing,
    // with *found 0.
    mzComStringC getName(int* found = nullptr);
    mzComStringC getType(int* found = nullptr);

    // The translations of the entity's text ("PTRANSS", found or created;
    // m3dParamTranslation.h): a new pair per call, the number of pairs, and
    // the text of the first pair for the language (empty when none).
    m3dParamTranslationsC getTranslations();
    int addTranslation(const mzComStringC& language, const mzComStringC& text);
    int getTranslationCount();
    mzComStringC getTranslation(const mzComStringC& language);

    // Forwarded to the class registered for the node's key under
    // "m3dParamEntityC"; 1 without change when there is none or this view is
    // that class's prototype.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;

protected:
    // A single reference: the number of the keyed child (found or created),
    // truncated toward zero; 0 when missing.
    int readReference(const char* key);
    // Replaces the number of the keyed child (found or created).
    void writeReference(const char* key, int position);
    int readInt(const char* key);
    void writeInt(const char* key, int value);
    mzComStringC readString(const char* key);
    void writeString(const char* key, const mzComStringC& value);

    // The list under ListT's key, found or created, not owned.
    template <class ListT>
    ListT childList() {
        return ListT(getOrCreateChild(ListT::typeKey()), 0);
    }
};

// Appends a new number child holding the integer to the list's node;
// nothing for an empty view.
void m3dParamAppendInt(metaObjectC& list, int value);

// An instance placed by a location ("PLOCATIONREF" in "PLOCS") with the
// values of a feature vector ("PFEATUREVECTORREF" in "PFEATVECS"): the
// feature instances and the annotation instances.
class m3dParamPlacedInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamPlacedInstanceC, m3dParamEntityC)
    ~m3dParamPlacedInstanceC() override = default;

    m3dParamFeatureVectorC getFeatureVector();
    int getFeatureVectorRef();
    // Replaces the number of the reference (found or created).
    void setFeatureVectorRef(int position);
    m3dParamLocationC getLocation();
    int getLocationRef();
    void setLocationRef(int position);
};

// A reference list: number children, each one position in a document list.
class m3dParamReferenceListC : public metaObjListValContainerT<int> {
public:
    META_VIEW_CONSTRUCTORS(m3dParamReferenceListC, metaObjListValContainerT<int>)
    ~m3dParamReferenceListC() override = default;

    // The index-th child's number truncated toward zero; 0 with *found 0
    // when there is no such child (a negative index included).
    int get(int index, int* found = nullptr) const;
    // A new number child holding the value at the end; nothing for an empty
    // view. Neither the target list nor duplicates are checked.
    void append(int value);
};

#define M3D_PARAM_REFERENCE_LIST(cls, key)                                                        \
    class cls : public m3dParamReferenceListC {                                                   \
    public:                                                                                       \
        META_VIEW_CONSTRUCTORS(cls, m3dParamReferenceListC)                                       \
        ~cls() override = default;                                                                \
        static const mzComStringC& typeKey() { return metaKeyOnce<key>(); }                       \
    };

M3D_PARAM_REFERENCE_LIST(m3dParamAnnotationReferencesC, "PANNOREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamAnnotationInstanceReferencesC, "PANNOIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamAttachmentReferencesC, "PATTACHREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamAttachmentInstanceReferencesC, "PATTACHIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamAttributeReferencesC, "PATTRREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamAttributeInstanceReferencesC, "PATTRIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamClassificationEntryReferencesC, "PCLASSENTRYREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamClassificationEntryInstanceReferencesC, "PCLASSENTRYIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamClassificationValueReferencesC, "PCLASSVALUEREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamClassificationValueInstanceReferencesC, "PCLASSVALUEIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamFeatureReferencesC, "PFEATREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamFeatureInstanceReferencesC, "PFEATIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamModelInstanceReferencesC, "PMODELIREFS")
M3D_PARAM_REFERENCE_LIST(m3dParamRuntimeClassPropertyReferencesC, "PRCCPREFS")

#undef M3D_PARAM_REFERENCE_LIST

// The operations of one reference list of an owner class: the list view,
// the number of references, the element the index-th one names (an index
// outside the list reads position 0) and the append (named addName),
// which answers 1.
#define M3D_PARAM_REFERENCE_FAMILY(Name, addName, ListC, ElementC) \
    ListC get##Name##References();                                 \
    int get##Name##Count();                                        \
    ElementC get##Name(int index);                                 \
    int addName(int position);

// Their definitions (in a unit that sees m3dParamDocumentC): the element is
// the document's element at the position, got by the document's getter.
#define M3D_PARAM_REFERENCE_FAMILY_DEFINITION(Owner, Name, addName, ListC, ElementC, getter)                          \
    ListC Owner::get##Name##References() { return childList<ListC>(); }                                   \
    int Owner::get##Name##Count() { return get##Name##References().getCount(); }                              \
    ElementC Owner::get##Name(int index) {                                                                     \
        m3dParamDocumentC document = getDocument();                                                            \
        return document.getter(get##Name##References().get(index));                                            \
    }                                                                                                          \
    int Owner::addName(int position) {                                                                         \
        get##Name##References().append(position);                                                              \
        return 1;                                                                                              \
    }

// The views in a block array, as the reverse lookups answer them.
typedef blockArrayT<m3dParamFeatureInstanceC, 8> m3dParamFeatureInstanceListT;
typedef blockArrayT<m3dParamModelInstanceC, 8> m3dParamModelInstanceListT;

// The first of count() elements that resolve(i) gives for which matches
// answers true; an empty view when none does. count() is asked again
// before every step.
template <class ElementT, class CountF, class ResolveF, class MatchF>
ElementT m3dParamFindFirst(CountF&& count, ResolveF&& resolve, MatchF&& matches) {
    for (int i = 0; i < count(); ++i) {
        ElementT element = resolve(i);
        if (matches(element)) return element;
    }
    return ElementT();
}

// Whether two views stand on the same node (and not on none).
inline bool m3dParamSameNode(const metaObjectVirtualDataBaseC& a, const metaObjectVirtualDataBaseC& b) {
    return a.getTreePtr() && a.getTreePtr() == b.getTreePtr();
}

// Exact, case-sensitive equality of two texts.
inline bool m3dParamSameText(const mzComStringC& a, const mzComStringC& b) { return a.compare(b, 1) == 0; }

// The position held by the owner's entry of the first instance (in the
// owner's list order) with that location and that feature vector; -1 when
// none has both. An entry that names no instance is passed over: it has no
// location nor vector to match.
template <class OwnerT>
int m3dParamIndexOfInstance(OwnerT& owner, int locationRef, int featureVectorRef) {
    for (int i = 0; i < owner.getInstanceCount(); ++i) {
        auto instance = owner.getInstance(i);
        if (!instance.isValid()) continue;
        if (instance.getLocationRef() == locationRef && instance.getFeatureVectorRef() == featureVectorRef)
            return owner.getInstanceReferences().get(i);
    }
    return -1;
}

// The owners, in order, once for each entry of their list that names the
// target's very node: ownerCount owners from getOwner(i), each with
// count(owner) entries resolved by get(owner, j).
template <class OwnerT, class GetOwnerF, class CountF, class GetF>
blockArrayT<OwnerT, 8> m3dParamOwnersListing(const metaObjectVirtualDataBaseC& target, int ownerCount,
                                             GetOwnerF&& getOwner, CountF&& count, GetF&& get) {
    blockArrayT<OwnerT, 8> result;
    for (int i = 0; i < ownerCount; ++i) {
        OwnerT owner = getOwner(i);
        const int entries = count(owner);
        for (int j = 0; j < entries; ++j)
            if (m3dParamSameNode(get(owner, j), target)) result.pushBack(owner);
    }
    return result;
}
