/*
 * Implements the parametric document's lists and finders. Each list is a child of the document
 * node, found or created by its key, and its elements are addressed by position. The finders scan
 * a list from position 0 and answer the first element that matches by NAME, TYPE, matrix or
 * values, or else an empty view or -1. The root model and the selected instance are found through
 * the preferences' strings: ROOTMODEL names a model through findModel, then SELECTEDINSTANCE names
 * an instance inside that model only. Scaling walks locations and feature vectors, transform goes
 * only to the root model, and setUnitBase sends its factor to scale.
 */
#include "m3dParamDocument.h"

#include <cmath>

#include "metaKeys.h"

namespace {

// The tolerance is absolute, not relative to size: 1.0 and 1.000000005 match, and so do 1e-9 and
// -1e-9, whose difference is only 2e-9.
bool closeTo(double a, double b) { return std::fabs(a - b) <= 1e-8; }

}  // namespace

// ---------------------------------------------------------------------------
// m3dParamDocumentPreferencesC

const mzComStringC& m3dParamDocumentPreferencesC::typeKey() { return metaKeyOnce<"PDOCPREFS">(); }

mzComStringC m3dParamDocumentPreferencesC::getRootModel(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "ROOTMODEL", found);
}

mzComStringC m3dParamDocumentPreferencesC::getSelectedInstance(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "SELECTEDINSTANCE", found);
}

// ---------------------------------------------------------------------------
// The lists

const mzComStringC& m3dParamDocumentC::typeKey() { return metaKeyOnce<"PDOC">(); }

// An entry without a node is never appended, and only addAttachmentInstance tells the caller so.
// appendAnswer is declared further down, but this macro is only expanded after that namespace
// block, so the name is visible where it is used.
#define M3D_PARAM_DOCUMENT_LIST_DEFINITIONS(plural, singular, cls, element, key)                     \
    cls m3dParamDocumentC::get##plural() { return cls(m3dGeomOpBaseC::getOrCreateChild(key), 0); }   \
    int m3dParamDocumentC::get##singular##Count() { return get##plural().getCount(); }               \
    element m3dParamDocumentC::get##singular(int position) { return get##plural().getAt(position); } \
    int m3dParamDocumentC::add##singular(const element& entry) {                                      \
        cls list = get##plural();                                                                     \
        bool appended = entry.isValid() && list.appendChild(entry.getTreePtr(), 0);                   \
        return appendAnswer<element>(appended);                                                       \
    }

namespace {

// What an append answers: 1 whether or not it appended, except for an
// attachment instance, which tells.
template <class ElementT>
int appendAnswer(bool) {
    return 1;
}
// Only the attachment-instance list gets this specialisation; every other append keeps the generic
// answer of 1.
template <>
int appendAnswer<m3dParamAttachmentInstanceC>(bool appended) {
    return appended ? 1 : 0;
}

}  // namespace

// Defines the four operations for every list named in M3D_PARAM_DOCUMENT_LISTS.
M3D_PARAM_DOCUMENT_LISTS(M3D_PARAM_DOCUMENT_LIST_DEFINITIONS)
#undef M3D_PARAM_DOCUMENT_LIST_DEFINITIONS

m3dParamDocumentPreferencesC m3dParamDocumentC::getDocPreferences() {
    // getDocPrefs uses the same key, so both views stand on one child node, and "UNITBASE" written
    // through one is read through the other.
    return m3dParamDocumentPreferencesC(m3dGeomOpBaseC::getOrCreateChild(m3dParamDocumentPreferencesC::typeKey()), 0);
}

// ---------------------------------------------------------------------------
// Finders

m3dParamClassificationC m3dParamDocumentC::findClassification(const mzComStringC& name) {
    // The count is asked again before each step, and names are compared case-sensitively, so
    // "Bolt" does not find "bolt".
    return m3dParamFindFirst<m3dParamClassificationC>(
        [&] { return getClassificationCount(); }, [&](int i) { return getClassification(i); },
        [&](m3dParamClassificationC& e) { return m3dParamSameText(e.getName(), name); });
}

m3dParamModelC m3dParamDocumentC::findModel(const mzComStringC& name) {
    return m3dParamFindFirst<m3dParamModelC>([&] { return getModelCount(); }, [&](int i) { return getModel(i); },
                                             [&](m3dParamModelC& e) { return m3dParamSameText(e.getName(), name); });
}

m3dParamFeatureVectorDescC m3dParamDocumentC::findFeatureVectorDesc(const mzComStringC& type) {
    return m3dParamFindFirst<m3dParamFeatureVectorDescC>(
        [&] { return getFeatureVectorDescCount(); }, [&](int i) { return getFeatureVectorDesc(i); },
        [&](m3dParamFeatureVectorDescC& e) { return m3dParamSameText(e.getType(), type); });
}

namespace {

// Whether the vector's first elements equal the given ones.
bool vectorMatches(m3dParamFeatureVectorC& vector, const std::vector<int>& longs,
                   const std::vector<double>& doubles, const std::vector<mzComStringC>& strings,
                   const std::vector<point2dS>& vectors2d, const std::vector<point3dS>& vectors3d) {
    // Each kind is compared from element 0 for as many entries as were given. An empty vector
    // checks nothing for that kind, so if every vector is empty, any feature vector passes.
    for (size_t i = 0; i < longs.size(); ++i)
        if (vector.getLong(int(i)) != longs[i]) return false;
    for (size_t i = 0; i < doubles.size(); ++i)
        if (!closeTo(vector.getDouble(int(i)), doubles[i])) return false;
    for (size_t i = 0; i < strings.size(); ++i)
        if (!m3dParamSameText(vector.getString(int(i)), strings[i])) return false;
    for (size_t i = 0; i < vectors2d.size(); ++i) {
        double xy[2];
        // getVector2d fills xy, which is then checked component by component with the same 1e-8
        // tolerance.
        vector.getVector2d(int(i), xy);
        if (!closeTo(xy[0], vectors2d[i].x) || !closeTo(xy[1], vectors2d[i].y)) return false;
    }
    for (size_t i = 0; i < vectors3d.size(); ++i) {
        double xyz[3];
        vector.getVector3d(int(i), xyz);
        if (!closeTo(xyz[0], vectors3d[i].x) || !closeTo(xyz[1], vectors3d[i].y) || !closeTo(xyz[2], vectors3d[i].z))
            return false;
    }
    return true;
}

// The first position below count() that matches, -1 when none does.
template <class CountF, class MatchF>
int firstPosition(CountF&& count, MatchF&& matches) {
    // count() is called again before each comparison, so the bound follows the list if it changes.
    for (int i = 0; i < count(); ++i)
        if (matches(i)) return i;
    return -1;
}

}  // namespace

int m3dParamDocumentC::findFeatureVector(const mzComStringC& type, const std::vector<int>& longs,
                                         const std::vector<double>& doubles, const std::vector<mzComStringC>& strings,
                                         const std::vector<point2dS>& vectors2d,
                                         const std::vector<point3dS>& vectors3d) {
    // The TYPE test runs first, so element comparison only happens for vectors of the asked type.
    // For example, type "T" with longs {3} and the rest empty answers the first "T" vector whose
    // long 0 is 3.
    return firstPosition([&] { return getFeatureVectorCount(); },
                         [&](int i) {
                             m3dParamFeatureVectorC vector = getFeatureVector(i);
                             return m3dParamSameText(vector.getType(), type) &&
                                    vectorMatches(vector, longs, doubles, strings, vectors2d, vectors3d);
                         });
}

// The comparison is inclusive: a difference exactly equal to tolerance still counts as equal.
bool m3dParamDocumentC::matricesEqual(const double a[16], const double b[16], double tolerance) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

int m3dParamDocumentC::findLocation(int type, const double matrix[16]) {
    return firstPosition([&] { return getLocationCount(); },
                         [&](int i) {
                             m3dParamLocationC location = getLocation(i);
                             // The type is an exact integer match, checked before the matrix is
                             // read.
                             if (location.getType() != type) return false;
                             double m[16];
                             location.getMatrix(m);
                             return matricesEqual(m, matrix, 1e-8);
                         });
}

// Only the first values.size() values are compared; with an empty vector, the first location of
// the type matches.
int m3dParamDocumentC::findLocationByValues(int type, const std::vector<double>& values) {
    return firstPosition([&] { return getLocationCount(); },
                         [&](int i) {
                             m3dParamLocationC location = getLocation(i);
                             if (location.getType() != type) return false;
                             for (size_t v = 0; v < values.size(); ++v)
                                 if (!closeTo(location.getValue(int(v)), values[v])) return false;
                             return true;
                         });
}

m3dParamModelC m3dParamDocumentC::getRootModel() { return findModel(getDocPreferences().getRootModel(nullptr)); }

m3dParamModelInstanceC m3dParamDocumentC::getSelectedInstance() {
    // Without a root model there is nowhere to look, because the selected instance is only
    // searched among the root model's instances.
    m3dParamModelC root = getRootModel();
    if (!root.isValid()) return m3dParamModelInstanceC();
    return root.findModelInstance(getDocPreferences().getSelectedInstance(nullptr));
}

// These finders hand the lookup to the owner's own method; the document adds nothing.
m3dParamAttributeC m3dParamDocumentC::findAttribute(m3dParamModelC& model, const mzComStringC& name) {
    return model.findAttribute(name);
}

m3dParamAttributeInstanceC m3dParamDocumentC::findAttributeInstance(m3dParamModelInstanceC& instance,
                                                                    const mzComStringC& name) {
    return instance.findAttributeInstance(name);
}

m3dParamClassificationEntryC m3dParamDocumentC::findClassificationEntry(m3dParamClassificationC& classification,
                                                                        const mzComStringC& classId) {
    return classification.findEntry(classId);
}

m3dParamFeatureC m3dParamDocumentC::findFeature(m3dParamModelC& model, const mzComStringC& name) {
    return model.findFeature(name);
}

m3dParamFeatureInstanceC m3dParamDocumentC::findFeatureInstance(m3dParamModelInstanceC& instance,
                                                                const mzComStringC& name) {
    return instance.findFeatureInstance(name);
}

m3dParamModelInstanceC m3dParamDocumentC::findModelInstance(m3dParamModelC& model, const mzComStringC& name) {
    return model.findModelInstance(name);
}

// ---------------------------------------------------------------------------
// The document slots

int m3dParamDocumentC::scale(double factor) {
    // The qualified calls use the location and feature vector classes' own scale directly, with no
    // virtual dispatch. Every element of both lists is scaled, whether or not anything refers to
    // it.
    for (int i = 0; i < getLocationCount(); ++i) getLocation(i).m3dParamLocationC::scale(factor);
    for (int j = 0; j < getFeatureVectorCount(); ++j) getFeatureVector(j).m3dParamFeatureVectorC::scale(factor);
    return 1;
}

int m3dParamDocumentC::transform(const double matrix[16]) {
    // Only the root model is transformed. Other models, and the lists themselves, are left as they
    // are.
    m3dParamModelC root = getRootModel();
    if (root.isValid()) root.m3dParamModelC::transform(matrix);
    return 1;
}

metaNodeListT m3dParamDocumentC::getDocumentNodes() {
    metaNodeListT nodes;
    // An empty document view gives an empty list.
    if (getTreePtr()) nodes.pushBack(getTreePtr());
    return nodes;
}

// The bool is unnamed and unused. The qualified scale call skips virtual dispatch, so the factor
// always goes to this class's own scaling of locations and vectors. The second callback does
// nothing.
void m3dParamDocumentC::setUnitBase(double unit, bool) {
    if (!getTreePtr()) return;
    m3dDocPrefsC prefs = getDocPrefs();
    applyUnitBaseChange(prefs, unit, [&](double factor) { m3dParamDocumentC::scale(factor); }, [] {});
}

m3dDocPrefsC m3dParamDocumentC::getDocPrefs() {
    // The "PDOCPREFS" child is returned as the base preferences view, so inherited unit-base code
    // reads the same node as getDocPreferences.
    return m3dDocPrefsC(m3dGeomOpBaseC::getOrCreateChild(m3dParamDocumentPreferencesC::typeKey()), 0);
}
