/*
 * Implements feature vectors and their descriptors. A descriptor holds one element list per kind.
 * Double, 2d and 3d elements are keyed entries with a NAME and invariance flags. Long and string
 * elements are plain lists of names. A feature vector holds one value list per kind and finds its
 * descriptor through the document by its TYPE. The name of a value and its flags are those of the
 * descriptor entry at the same position. Macros generate the per-kind accessors, scale multiplies
 * the double and vector values whose ScaleInv flag is zero, and transform leaves every value as it
 * is.
 */
#include "m3dParamFeatureVector.h"

#include "m3dParamDocument.h"
#include "metaKeys.h"

namespace {

// The number of the index-th child of a list; 0.0 when there is none.
double numberAt(const metaObjListContainerC& list, int index) {
    double number = 0.0;
    metaTreePtrT child = list.getChild(index);
    // A missing child leaves the 0.0 default, so an index past the end reads as zero instead of
    // failing.
    if (child) metaTreeGetDouble(child, &number);
    return number;
}

// The first position of a keyed descriptor list whose NAME equals name.
template <class ListT>
int descIndex(const ListT& list, const mzComStringC& name) {
    // This is a linear scan that stops at the first match, so duplicate names resolve to the
    // earliest entry. The -1 for an unknown name flows on into descAt and the index-based
    // accessors.
    for (int i = 0; i < list.getCount(); ++i)
        if (m3dParamSameText(list.getAt(i).getName(), name)) return i;
    return -1;
}

// The same over a string list.
int stringIndex(const metaObjListStrContainerC& list, const mzComStringC& name) {
    for (int i = 0; i < list.getCount(); ++i)
        if (m3dParamSameText(list.getString(i, nullptr), name)) return i;
    return -1;
}

// The entry at a position of a keyed descriptor list; an empty view for a
// negative one (a name no entry has).
template <class ListT>
auto descAt(const ListT& list, int index) {
    // getAt(0) inside decltype is not evaluated. It only names the view type, which is then
    // default-constructed, so getAt is never called with a negative index.
    return index < 0 ? decltype(list.getAt(0))() : list.getAt(index);
}

// DescT is deduced from the member pointer. A flag declared on a base descriptor class, such as
// ScaleInv on the element base, therefore works on the list of any derived descriptor kind.
template <class ListT, class DescT>
int flagAt(const ListT& list, int index, int (DescT::*flag)()) {
    auto desc = descAt(list, index);
    return (desc.*flag)();
}

// The result is 1 even for a name that was not found, so callers cannot tell whether a flag was
// stored.
template <class ListT, class DescT>
int setFlagAt(const ListT& list, int index, void (DescT::*setFlag)(int), int value) {
    auto desc = descAt(list, index);
    (desc.*setFlag)(value);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Element descriptors

void m3dParamFeatureVectorElementDescBaseC::setName(const mzComStringC& name) { writeString("NAME", name); }
// The flags are stored as ints under "SCALEINV", "ROTINV" and "TRANSINV". scale treats any nonzero
// SCALEINV as invariant and skips that value.
int m3dParamFeatureVectorElementDescBaseC::getScaleInv() { return readInt("SCALEINV"); }
void m3dParamFeatureVectorElementDescBaseC::setScaleInv(int value) { writeInt("SCALEINV", value); }
// ROTINV and TRANSINV exist only on the vector descriptor base, so double descriptors carry
// ScaleInv alone.
int m3dParamFeatureVectorVectorElementDescBaseC::getRotInv() { return readInt("ROTINV"); }
void m3dParamFeatureVectorVectorElementDescBaseC::setRotInv(int value) { writeInt("ROTINV", value); }
int m3dParamFeatureVectorVectorElementDescBaseC::getTransInv() { return readInt("TRANSINV"); }
void m3dParamFeatureVectorVectorElementDescBaseC::setTransInv(int value) { writeInt("TRANSINV", value); }

const mzComStringC& m3dParamFeatureVectorDoubleElementDescC::typeKey() { return metaKeyOnce<"PFEATVECDDESC">(); }
const mzComStringC& m3dParamFeatureVectorVector2dElementDescC::typeKey() { return metaKeyOnce<"PFEAETVECV2DESC">(); }
const mzComStringC& m3dParamFeatureVectorVector3dElementDescC::typeKey() { return metaKeyOnce<"PFEAETVECV3DESC">(); }

// ---------------------------------------------------------------------------
// m3dParamFeatureVectorDescC

const mzComStringC& m3dParamFeatureVectorDescC::typeKey() { return metaKeyOnce<"PFEATVECDESC">(); }

// For keyed kinds, a name is read through descAt, so a negative position yields the name of an
// empty view. Adding is not generated here, because each keyed kind needs its flags set (see
// addDoubleElementDesc and addVectorDesc).
#define M3D_PARAM_KEYED_DESC_KIND(Kind)                                                           \
    m3dParamFeatureVector##Kind##ElementDescsC m3dParamFeatureVectorDescC::get##Kind##ElementDescs() { \
        return childList<m3dParamFeatureVector##Kind##ElementDescsC>();                            \
    }                                                                                             \
    int m3dParamFeatureVectorDescC::get##Kind##ElementDescCount() {                               \
        return get##Kind##ElementDescs().getCount();                                              \
    }                                                                                             \
    mzComStringC m3dParamFeatureVectorDescC::get##Kind##ElementName(int index) {                  \
        return descAt(get##Kind##ElementDescs(), index).getName();                                \
    }                                                                                             \
    int m3dParamFeatureVectorDescC::get##Kind##ElementIndex(const mzComStringC& name) {           \
        return descIndex(get##Kind##ElementDescs(), name);                                        \
    }

// String kinds store bare names and carry no flags, which is why no flag macro is applied to Long
// or String. Their add appends only when the list is valid and returns 1 either way.
#define M3D_PARAM_STRING_DESC_KIND(Kind)                                                          \
    m3dParamFeatureVector##Kind##ElementDescsC m3dParamFeatureVectorDescC::get##Kind##ElementDescs() { \
        return childList<m3dParamFeatureVector##Kind##ElementDescsC>();                            \
    }                                                                                             \
    int m3dParamFeatureVectorDescC::get##Kind##ElementDescCount() {                               \
        return get##Kind##ElementDescs().getCount();                                              \
    }                                                                                             \
    mzComStringC m3dParamFeatureVectorDescC::get##Kind##ElementName(int index) {                  \
        return get##Kind##ElementDescs().getString(index, nullptr);                               \
    }                                                                                             \
    int m3dParamFeatureVectorDescC::get##Kind##ElementIndex(const mzComStringC& name) {           \
        return stringIndex(get##Kind##ElementDescs(), name);                                      \
    }                                                                                             \
    int m3dParamFeatureVectorDescC::add##Kind##ElementDesc(const mzComStringC& name) {            \
        m3dParamFeatureVector##Kind##ElementDescsC list = get##Kind##ElementDescs();               \
        if (list.isValid()) list.append(name);                                                    \
        return 1;                                                                                 \
    }

// One flag of a kind, by position and by name, read and written.
#define M3D_PARAM_DESC_FLAG(Kind, Flag, DescC)                                                            \
    int m3dParamFeatureVectorDescC::get##Kind##Element##Flag(int index) {                                 \
        return flagAt(get##Kind##ElementDescs(), index, &DescC::get##Flag);                               \
    }                                                                                                     \
    int m3dParamFeatureVectorDescC::get##Kind##Element##Flag(const mzComStringC& name) {                  \
        return get##Kind##Element##Flag(get##Kind##ElementIndex(name));                                   \
    }                                                                                                     \
    int m3dParamFeatureVectorDescC::set##Kind##Element##Flag(int index, int value) {                      \
        return setFlagAt(get##Kind##ElementDescs(), index, &DescC::set##Flag, value);                     \
    }                                                                                                     \
    int m3dParamFeatureVectorDescC::set##Kind##Element##Flag(const mzComStringC& name, int value) {       \
        return set##Kind##Element##Flag(get##Kind##ElementIndex(name), value);                            \
    }

// Flags are generated for Double (ScaleInv only) and for both vector kinds (all three). Each
// by-name form looks up the index and then calls the by-position form, even when the lookup gives
// -1.
M3D_PARAM_KEYED_DESC_KIND(Double)
M3D_PARAM_KEYED_DESC_KIND(Vector2d)
M3D_PARAM_KEYED_DESC_KIND(Vector3d)
M3D_PARAM_STRING_DESC_KIND(Long)
M3D_PARAM_STRING_DESC_KIND(String)
M3D_PARAM_DESC_FLAG(Double, ScaleInv, m3dParamFeatureVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector2d, ScaleInv, m3dParamFeatureVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector2d, RotInv, m3dParamFeatureVectorVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector2d, TransInv, m3dParamFeatureVectorVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector3d, ScaleInv, m3dParamFeatureVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector3d, RotInv, m3dParamFeatureVectorVectorElementDescBaseC)
M3D_PARAM_DESC_FLAG(Vector3d, TransInv, m3dParamFeatureVectorVectorElementDescBaseC)

#undef M3D_PARAM_KEYED_DESC_KIND
#undef M3D_PARAM_STRING_DESC_KIND
#undef M3D_PARAM_DESC_FLAG

int m3dParamFeatureVectorDescC::addDoubleElementDesc(const mzComStringC& name, int scaleInv) {
    // addNew can return an invalid view. The name and flag are then never written, and the caller
    // still receives 1.
    m3dParamFeatureVectorDoubleElementDescC desc = getDoubleElementDescs().addNew();
    if (!desc.isValid()) return 1;
    desc.setName(name);
    desc.setScaleInv(scaleInv);
    return 1;
}

namespace {

// The list is taken by value as a view. The entry appended through it lands in the descriptor's
// own child list. Note the parameter order scaleInv, transInv, rotInv.
template <class ListT>
int addVectorDesc(ListT list, const mzComStringC& name, int scaleInv, int transInv, int rotInv) {
    auto desc = list.addNew();
    if (!desc.isValid()) return 1;
    desc.setName(name);
    desc.setScaleInv(scaleInv);
    desc.setTransInv(transInv);
    desc.setRotInv(rotInv);
    return 1;
}

}  // namespace

int m3dParamFeatureVectorDescC::addVector2dElementDesc(const mzComStringC& name, int scaleInv, int transInv,
                                                       int rotInv) {
    return addVectorDesc(getVector2dElementDescs(), name, scaleInv, transInv, rotInv);
}

int m3dParamFeatureVectorDescC::addVector3dElementDesc(const mzComStringC& name, int scaleInv, int transInv,
                                                       int rotInv) {
    return addVectorDesc(getVector3dElementDescs(), name, scaleInv, transInv, rotInv);
}

// Descriptors hold only names and flags, no geometry, so there is nothing to scale or transform.
int m3dParamFeatureVectorDescC::scale(double) { return 1; }

int m3dParamFeatureVectorDescC::transform(const double*) { return 1; }

// ---------------------------------------------------------------------------
// m3dParamFeatureVectorC

const mzComStringC& m3dParamFeatureVectorC::typeKey() { return metaKeyOnce<"PFEATVEC">(); }

// Makes a fresh node with the "PFEATVEC" type key and wraps it in a view, passing owned to the
// constructor unchanged.
m3dParamFeatureVectorC m3dParamFeatureVectorC::create(int owned) {
    return m3dParamFeatureVectorC(metaTreeNewKeyNode(typeKey()), owned);
}

void m3dParamFeatureVectorC::setType(const mzComStringC& type) { writeString("TYPE", type); }

// The descriptor is looked up again by TYPE on every call. Each by-name or flag accessor below
// repeats this lookup, and a setType call changes which descriptor the names map to.
m3dParamFeatureVectorDescC m3dParamFeatureVectorC::getDescriptor() {
    return getDocument().findFeatureVectorDesc(getType());
}

// The list, count, names and positions of a kind; the values and the append
// follow per kind.
#define M3D_PARAM_VECTOR_KIND(Kind, ListC)                                                    \
    ListC m3dParamFeatureVectorC::get##Kind##Elements() { return childList<ListC>(); }         \
    int m3dParamFeatureVectorC::get##Kind##Index(const mzComStringC& name) {                  \
        return getDescriptor().get##Kind##ElementIndex(name);                                 \
    }                                                                                         \
    mzComStringC m3dParamFeatureVectorC::get##Kind##Name(int index) {                         \
        return getDescriptor().get##Kind##ElementName(index);                                 \
    }

// A value carries no flags of its own. Its flags are the descriptor entry's flags at the same
// position.
#define M3D_PARAM_VECTOR_FLAG(Kind, Flag)                                                     \
    int m3dParamFeatureVectorC::get##Kind##Flag(int index) {                                  \
        return getDescriptor().get##Kind##Element##Flag(index);                               \
    }                                                                                         \
    int m3dParamFeatureVectorC::get##Kind##Flag(const mzComStringC& name) {                   \
        return getDescriptor().get##Kind##Element##Flag(name);                                \
    }

// A by-name value read resolves the position in the descriptor and then reads the value list at
// that position, so values must be appended in descriptor order. For example, with descriptor
// doubles "width" and "height", getDouble("height") gives index 1 and reads the second stored
// double.
M3D_PARAM_VECTOR_KIND(Double, m3dParamFeatureVectorDoubleElementsC)
M3D_PARAM_VECTOR_KIND(Long, m3dParamFeatureVectorLongElementsC)
M3D_PARAM_VECTOR_KIND(String, m3dParamFeatureVectorStringElementsC)
M3D_PARAM_VECTOR_KIND(Vector2d, m3dParamFeatureVectorVector2dElementsC)
M3D_PARAM_VECTOR_KIND(Vector3d, m3dParamFeatureVectorVector3dElementsC)
M3D_PARAM_VECTOR_FLAG(Double, ScaleInv)
M3D_PARAM_VECTOR_FLAG(Vector2d, ScaleInv)
M3D_PARAM_VECTOR_FLAG(Vector2d, RotInv)
M3D_PARAM_VECTOR_FLAG(Vector2d, TransInv)
M3D_PARAM_VECTOR_FLAG(Vector3d, ScaleInv)
M3D_PARAM_VECTOR_FLAG(Vector3d, RotInv)
M3D_PARAM_VECTOR_FLAG(Vector3d, TransInv)

#undef M3D_PARAM_VECTOR_KIND
#undef M3D_PARAM_VECTOR_FLAG

int m3dParamFeatureVectorC::getDoubleCount() { return getDoubleElements().getCount(); }
// Reading goes through numberAt, so a position with no child, such as an index past the end, reads
// as 0.0.
double m3dParamFeatureVectorC::getDouble(int index) { return numberAt(getDoubleElements(), index); }
double m3dParamFeatureVectorC::getDouble(const mzComStringC& name) { return getDouble(getDoubleIndex(name)); }
int m3dParamFeatureVectorC::addDouble(double value) {
    // The value is appended with no descriptor check. Keeping it aligned with the descriptor entry
    // of the same position is up to the caller.
    getDoubleElements().appendValues(&value, 1);
    return 1;
}

int m3dParamFeatureVectorC::getLongCount() { return getLongElements().getCount(); }
// Longs are stored as numbers and converted back with metaNumberToInt, so a missing entry reads as
// the conversion of 0.0.
int m3dParamFeatureVectorC::getLong(int index) { return metaNumberToInt(numberAt(getLongElements(), index)); }
int m3dParamFeatureVectorC::getLong(const mzComStringC& name) { return getLong(getLongIndex(name)); }
int m3dParamFeatureVectorC::addLong(int value) {
    m3dParamFeatureVectorLongElementsC list = getLongElements();
    m3dParamAppendInt(list, value);
    return 1;
}

int m3dParamFeatureVectorC::getStringCount() { return getStringElements().getCount(); }
// A string value is read by position with a null second argument, like the string descriptor
// names.
mzComStringC m3dParamFeatureVectorC::getString(int index) { return getStringElements().getString(index, nullptr); }
mzComStringC m3dParamFeatureVectorC::getString(const mzComStringC& name) { return getString(getStringIndex(name)); }
int m3dParamFeatureVectorC::addString(const mzComStringC& value) {
    m3dParamFeatureVectorStringElementsC list = getStringElements();
    // An invalid list drops the value silently, and the result is still 1.
    if (list.isValid()) list.append(value);
    return 1;
}

// Vector values are counted as points of the point list, not as generic children.
int m3dParamFeatureVectorC::getVector2dCount() { return getVector2dElements().getPointCount(); }
void m3dParamFeatureVectorC::getVector2d(int index, double out[2]) {
    getVector2dElements().getPointAt(index).getPoint2d(out, nullptr);
}
void m3dParamFeatureVectorC::getVector2d(const mzComStringC& name, double out[2]) {
    getVector2d(getVector2dIndex(name), out);
}
int m3dParamFeatureVectorC::addVector2d(double x, double y) {
    // The pair is handed to the point list through setPoint2d, and the result is 1 regardless of
    // outcome.
    getVector2dElements().setPoint2d(x, y);
    return 1;
}

int m3dParamFeatureVectorC::getVector3dCount() { return getVector3dElements().getPointCount(); }
void m3dParamFeatureVectorC::getVector3d(int index, double out[3]) {
    // The 3d list is read through getPoint, while the 2d list above uses getPointAt.
    getVector3dElements().getPoint(index).getPoint3d(out, nullptr);
}
void m3dParamFeatureVectorC::getVector3d(const mzComStringC& name, double out[3]) {
    getVector3d(getVector3dIndex(name), out);
}
int m3dParamFeatureVectorC::addVector3d(double x, double y, double z) {
    getVector3dElements().setPoint3d(x, y, z);
    return 1;
}

// Scans every feature instance of the document in order and keeps those whose feature vector is
// this very node, compared by identity. The cost grows with the document's instance count.
m3dParamFeatureInstanceListT m3dParamFeatureVectorC::getFeatureInstances() {
    m3dParamFeatureInstanceListT result;
    m3dParamDocumentC document = getDocument();
    for (int i = 0; i < document.getFeatureInstanceCount(); ++i) {
        m3dParamFeatureInstanceC instance = document.getFeatureInstance(i);
        if (m3dParamSameNode(instance.getFeatureVector(), *this)) result.pushBack(instance);
    }
    return result;
}

int m3dParamFeatureVectorC::scale(double factor) {
    // The descriptor is fetched once for the whole pass. Each flag is still read by position,
    // pairing value i with descriptor entry i.
    m3dParamFeatureVectorDescC desc = getDescriptor();
    m3dParamFeatureVectorDoubleElementsC doubles = getDoubleElements();
    for (int i = 0; i < doubles.getCount(); ++i) {
        // For example, doubles [2.0, 5.0] with ScaleInv flags [0, 1] and a factor of 3 become
        // [6.0, 5.0]. Long and string values are never scaled.
        if (desc.getDoubleElementScaleInv(i) != 0) continue;
        metaTreePtrT child = doubles.getChild(i);
        // The value is written back only when the child node exists. It is re-read through
        // numberAt, so a child with no number would be written as 0.0 times factor.
        if (child) metaTreeSetDouble(child, numberAt(doubles, i) * factor);
    }
    m3dParamFeatureVectorVector2dElementsC points2d = getVector2dElements();
    for (int i = 0; i < points2d.getPointCount(); ++i) {
        if (desc.getVector2dElementScaleInv(i) != 0) continue;
        double xy[2];
        points2d.getPointAt(i).getPoint2d(xy, nullptr);
        // Both coordinates are multiplied and written back at the same position, replacing the
        // point in place rather than appending.
        points2d.setPoint(i, xy[0] * factor, xy[1] * factor);
    }
    m3dParamFeatureVectorVector3dElementsC points3d = getVector3dElements();
    for (int i = 0; i < points3d.getPointCount(); ++i) {
        if (desc.getVector3dElementScaleInv(i) != 0) continue;
        double xyz[3];
        points3d.getPoint(i).getPoint3d(xyz, nullptr);
        // The 3d case mirrors the 2d one, with all three coordinates multiplied by the same
        // factor.
        points3d.setPoint(i, xyz[0] * factor, xyz[1] * factor, xyz[2] * factor);
    }
    return 1;
}

// No value is rotated or translated, and the RotInv and TransInv flags are not consulted here.
int m3dParamFeatureVectorC::transform(const double*) { return 1; }
