/*
 * Builds part geometry in the CAD document from the meta tree and keeps named records of the
 * planes, sketches and features it creates, so later steps can find them. gen3dPartC wraps the
 * part document and its first model. buildSketch gives each loop a hidden profile and lets the
 * reader execute the loop's nodes while currentSketch points at a genSketchDataC; its add methods
 * create elements and chain them with keypoint relations. Dimension texts collected by
 * addAdjustableDimension are sent in one batch by addDimensionVariables. applyDetailLevel builds a
 * simplified model without the faces of the features listed for "LO".
 */
#include "gen3dPart.h"

#include "m3dPartDetailLevel.h"
#include "seDocuments.h"
#include "seFaces.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// The status a face removal must report to be kept; applyDetailLevel undoes any removal reporting
// another value.
constexpr long kFeatureBuilt = 1216476310;

// The interface of a profile's 2D relations.
constexpr GUID kIID_Relations2d = {0x1CB73369, 0xA62A, 0x11CE, {0xB0, 0x5B, 0x08, 0x00, 0x36, 0x01, 0xDD, 0x4B}};

// A linear search by the feature name of each record's tree node. The first exact match wins, so a
// later duplicate is never returned. A record without a node matches only the empty name.
template <class R>
R* findRecord(blockArrayT<R, 8>& list, const mzComStringC& name) {
    for (uint64_t i = 0; i < list.size(); ++i)
        if (recordName(list[i]).compare(name) == 0) return &list[i];
    return nullptr;
}

template <class R>
R* appendRecord(blockArrayT<R, 8>& list) {
    // The slot is assigned a fresh R(), so it starts in the default state whatever emplaceBack
    // left there.
    R* slot = list.emplaceBack();
    *slot = R();
    return slot;
}

// A SAFEARRAY by reference in a variant of the given element type.
_variant_t arrayRefOf(SAFEARRAY** array, VARTYPE element) {
    // The variant only points at the caller's SAFEARRAY pointer. VariantClear leaves by-reference
    // data alone, so the holder keeps ownership and must outlive the call.
    _variant_t v;
    V_VT(&v) = VARTYPE(VT_ARRAY | VT_BYREF | element);
    V_ARRAYREF(&v) = array;
    return v;
}

// Destroys the array at scope end, including when SafeArrayPutElement or the COM call throws.
struct safeArrayHolderS {
    SAFEARRAY* array = nullptr;
    ~safeArrayHolderS() {
        if (array) SafeArrayDestroy(array);
    }
};

}  // namespace

mzComStringC recordName(const metaObjectVirtualDataBaseC& record) {
    if (!record.getTreePtr()) return mzComStringC("");
    return m3dFeatGenC(record.getTreePtr(), 0).getName();
}

// --- records -----------------------------------------------------------------

bool sePlaneDataC::isReversed() {
    // True when the stored normal points against the matrix's third row (entries 8–10). Normal
    // (0,0,1) against row (0,0,-1) gives -1, so reversed; a perpendicular normal gives 0, so not
    // reversed.
    double m[16];
    getMatrix(m);
    return normal[0] * m[8] + normal[1] * m[9] + normal[2] * m[10] < 0;
}

// --- the sketch builder ------------------------------------------------------------

void genSketchDataC::beginLoop() { firstElement = nullptr; }

// Converts the point in place using the sketch matrix. Each add method converts all its points
// before creating the element.
void genSketchDataC::toProfile(double point[2]) {
    double m[16];
    m3dSketchBaseC::getMatrix(m);
    toProfileCoordinates(profile, m, point);
}

// Queried anew on each call. A profile without the relations interface raises through needObject
// instead of returning null.
dispatchPtrT genSketchDataC::relations() {
    dispatchPtrT r = seCom::queryDispatch(seCom::getObject(profile, did::profile::Relations2d), kIID_Relations2d);
    seCom::needObject(r.GetInterfacePtr());
    return r;
}

void genSketchDataC::fix(IDispatch* element) {
    if (!fixElements) return;
    seCom::call(relations(), did::relations2d::AddGround, {seCom::disp(element), seCom::i2(-1)});
}

// The first element of a loop is only remembered. Each later element gets a keypoint relation to
// the previous one. For the previous element the index is 1 after a line, 2 after an arc, 0
// otherwise; for the new element it is 1 for an arc, 0 otherwise. A line followed by an arc
// relates line point 1 to arc point 1.
void genSketchDataC::chain(const dispatchPtrT& element, unsigned kind) {
    if (!firstElement) {
        firstElement = element;
        firstKind = kind;
    } else {
        long lastPoint = lastKind == lineKind ? 1 : lastKind == arcKind ? 2 : 0;
        long point = kind == arcKind ? 1 : 0;
        seCom::call(relations(), did::relations2d::AddKeypoint,
                    {seCom::disp(lastElement), seCom::i4(lastPoint), seCom::disp(element), seCom::i4(point),
                     seCom::i2(-1)});
    }
    lastElement = element;
    lastKind = kind;
}

// A construction line becomes the axis of revolution and stays out of the chain. It is still
// grounded when fixing is on.
void genSketchDataC::addLine(mBaseLine2dC& line, int construction) {
    seCom::needObject(profile.GetInterfacePtr());
    point2dS s = line.getStartPoint(), e = line.getEndPoint();
    double p1[2] = {s.x, s.y}, p2[2] = {e.x, e.y};
    toProfile(p1);
    toProfile(p2);
    dispatchPtrT added = seCom::callObject(seCom::getObject(profile, did::profile::Lines2d), did::elements2d::Add,
                                           {seCom::r8(p1[0]), seCom::r8(p1[1]), seCom::r8(p2[0]), seCom::r8(p2[1])});
    fix(added);
    if (construction) {
        axis = seCom::callObject(profile, did::profile::SetAxisOfRevolution, {seCom::disp(added)});
        return;
    }
    chain(added, lineKind);
}

void genSketchDataC::addArc(mBaseArc2dC& arc) {
    seCom::needObject(profile.GetInterfacePtr());
    point2dS s = arc.getStartPoint(), m = arc.getMidPoint(), e = arc.getEndPoint();
    double p1[2] = {s.x, s.y}, pm[2] = {m.x, m.y}, p2[2] = {e.x, e.y};
    toProfile(p1);
    toProfile(pm);
    toProfile(p2);
    dispatchPtrT added = seCom::callObject(seCom::getObject(profile, did::profile::Arcs2d), did::elements2d::Add,
                                           {seCom::r8(p1[0]), seCom::r8(p1[1]), seCom::r8(pm[0]), seCom::r8(pm[1]),
                                            seCom::r8(p2[0]), seCom::r8(p2[1])});
    fix(added);
    chain(added, arcKind);
}

// A circle is never chained; in a loop holding only a circle, endLoop finds no first element and
// adds nothing.
void genSketchDataC::addCircle(mBaseCircle2dC& circle) {
    seCom::needObject(profile.GetInterfacePtr());
    point2dS c = circle.getCenter();
    double p[2] = {c.x, c.y};
    toProfile(p);
    dispatchPtrT added = seCom::callObject(seCom::getObject(profile, did::profile::Circles2d), did::elements2d::Add,
                                           {seCom::r8(p[0]), seCom::r8(p[1]), seCom::r8(circle.getRadius())});
    fix(added);
}

// Closes the loop by chaining the first element after the last. Lines A, arc B, line C get the
// relations A–B, B–C and C–A. beginLoop must clear firstElement before each loop, or the new loop
// chains onto the old one.
void genSketchDataC::endLoop() {
    if (firstElement) chain(firstElement, firstKind);
}

// --- the context -----------------------------------------------------------------

gen3dPartC::gen3dPartC(const m3dPartC& part, const dispatchPtrT& document) : m3dPartC(part.getTreePtr(), 0) {
    // A null document raises before anything is stored.
    seCom::needObject(document.GetInterfacePtr());
    partDocument = document;
    dispatchPtrT models = seCom::getObject(partDocument, did::partDocument::Models);
    if (seCom::toLong(seCom::get(models, did::models::Count)) > 0) model = seCom::item(models, 1);
    // A document that already has a model (the placement code's part, a
    // part opened with its body) is added to, never given a second model.
    noModelYet = model ? 0 : 1;
}

gen3dPartC::~gen3dPartC() {
    model = nullptr;
    partDocument = nullptr;
    adjustableDimensions.clear();
    features.clear();
    sketches.clear();
    planes.clear();
}

sePlaneDataC* gen3dPartC::addPlaneData() { return appendRecord(planes); }
sePlaneDataC* gen3dPartC::findPlaneData(const mzComStringC& name) { return findRecord(planes, name); }
seSketchDataC* gen3dPartC::addSketchData() { return appendRecord(sketches); }
seSketchDataC* gen3dPartC::findSketchData(const mzComStringC& name) { return findRecord(sketches, name); }
seFeatureDataC* gen3dPartC::findFeatureData(const mzComStringC& name) { return findRecord(features, name); }

seFeatureDataC* gen3dPartC::addFeatureData(m3dFeatGenC& feature) {
    seFeatureDataC* record = appendRecord(features);
    record->attach(feature.getTreePtr(), 0);
    return record;
}

// Never null. Without features it returns a static empty record, so applyDetailLevel's comparison
// with a real record is then false.
seFeatureDataC* gen3dPartC::firstFeatureData() {
    static seFeatureDataC emptyFirst;
    return features.size() ? &features[0] : &emptyFirst;
}

seFeatureDataC* gen3dPartC::lastFeatureData() {
    static seFeatureDataC emptyLast;
    return features.size() ? &features.back() : &emptyLast;
}

void gen3dPartC::copyFeatureDataList(blockArrayT<seFeatureDataC, 8>& out) {
    static const blockArrayT<seFeatureDataC, 8> emptyList;
    out = features.size() ? features : emptyList;
}

void gen3dPartC::addAdjustableDimension(IDispatch* object, const _bstr_t& text) {
    adjustableDimensions.pushBack(seAdjustableDimensionT(dispatchPtrT(object), text));
}

// Builds two parallel zero-based arrays, object i with text i, and passes them by reference in one
// call. Nothing happens for an empty list. SafeArrayPutElement adds its own references and copies,
// so the list keeps its entries. A nonzero status rolls back the batch.
void gen3dPartC::addDimensionVariables() {
    uint64_t n = adjustableDimensions.size();
    if (n == 0) return;
    safeArrayHolderS objects, texts;
    objects.array = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(n));
    texts.array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(n));
    // Checked before any element is put. The holders free whichever array was created.
    if (!objects.array || !texts.array) throw _com_error(E_OUTOFMEMORY);
    for (uint64_t i = 0; i < n; ++i) {
        long index = long(i);
        seCom::check(SafeArrayPutElement(objects.array, &index, adjustableDimensions[i].first.GetInterfacePtr()));
        seCom::check(SafeArrayPutElement(texts.array, &index, static_cast<BSTR>(adjustableDimensions[i].second)));
    }
    dispatchPtrT variables = seCom::getObject(partDocument, did::partDocument::DimensionVariables);
    long status = seCom::toLong(seCom::call(variables, did::dimensionVariables::AddDimensionVariables,
                                            {seCom::i4(long(n)), arrayRefOf(&objects.array, VT_DISPATCH),
                                             arrayRefOf(&texts.array, VT_BSTR)}));
    if (status != 0) seCom::call(variables, did::dimensionVariables::Rollback);
}

// Only the "LO" entry's exclude list is used. With no entry or an empty list, no simplified model
// is made, but the document is updated either way. Unknown names, features without faces and the
// first recorded feature are skipped. Finish runs after each removed feature.
void gen3dPartC::applyDetailLevel() {
    m3dPartDetailLevelC detailLevel = getPartDetailLevel();
    m3dPartDetailLevelEntryC entry = detailLevel.findEntry(mzComStringC("LO"));
    blockArrayT<mzComStringC, 8> excluded;
    if (entry.isValid()) entry.getExcludeFeatureList().getStrings(excluded);
    if (excluded.size()) {
        dispatchPtrT simplified =
            seCom::callObject(seCom::getObject(partDocument, did::partDocument::SimplifiedModels), did::simplifiedModels::Add, {seCom::disp(model)});
        dispatchPtrT simplifiedModel = seCom::getObject(simplified, did::simplifiedModel::Body);
        for (uint64_t i = 0; i < excluded.size(); ++i) {
            seFeatureDataC* record = findFeatureData(excluded[i]);
            if (!record) continue;
            dispatchPtrT faces = seCom::byName::getObject(record->feature, L"Faces", {seCom::intArg(1)});
            // The base feature is never left out.
            if (!faces || record == firstFeatureData()) continue;
            faces = seCom::byName::getObject(record->feature, L"Faces", {seCom::intArg(1)});
            dispatchPtrT removal = seCom::callObject(simplifiedModel, did::simplifiedBody::RemoveFaces, {seCom::disp(faces)});
            if (seCom::toLong(seCom::get(removal, did::faceRemoval::Status, {seCom::missing()})) != kFeatureBuilt)
                seCom::call(removal, did::faceRemoval::Undo);
            seCom::call(simplified, did::simplifiedModel::Finish);
        }
    }
    seCom::call(partDocument, did::document::UpdateDocument);
}

// useFeatSketches chooses Sketches or ProfileSets as the container. Each loop gets its own profile
// on refPlane, which is hidden, filled by the reader executing the loop node, and ended. The
// centre line runs after all loops, while builder.profile still holds the last loop's profile. The
// record stores axis, which stays empty unless a construction line set it.
void gen3dPartC::buildSketch(metaReaderC& reader, m3dSketchC& sketch, void* data, sePlaneDataC* plane,
                             const int& useFeatSketches, const int& fixSketches, const dispatchPtrT& refPlane) {
    genSketchDataC builder;
    builder.attach(sketch.getTreePtr(), 0);
    builder.fixElements = fixSketches;
    // currentSketch is valid only while this call runs.
    struct currentGuardS {
        gen3dPartC& part;
        // Clears currentSketch on every exit, exceptions included, because builder dies with this
        // call.
        ~currentGuardS() { part.currentSketch = nullptr; }
    } guard{*this};
    currentSketch = &builder;

    sketch.m3dSketchBaseC::mergeCollinearLines();
    dispatchPtrT container = seCom::getObject(partDocument, useFeatSketches ? did::partDocument::Sketches : did::partDocument::ProfileSets);
    dispatchPtrT set = seCom::callObject(container, did::profileSets::Add);
    dispatchPtrT profiles = seCom::getObject(set, did::profileSet::Profiles);

    int loops = sketch.m3dSketchBaseC::getLoopCount();
    for (int i = 0; i < loops; ++i) {
        seCom::needObject(profiles.GetInterfacePtr());
        builder.profile = nullptr;
        builder.profile = seCom::callObject(profiles, did::profiles::Add, {seCom::disp(refPlane)});
        seCom::needObject(builder.profile.GetInterfacePtr());
        seCom::put(builder.profile, did::profile::Visible, seCom::vbool(false));
        reader.exeNode(sketch.m3dSketchBaseC::getLoop(i).getTreePtr(), data, 0);
        seCom::call(builder.profile, did::profile::End, {seCom::i4(1)});
    }
    if (sketch.m3dSketchBaseC::hasCenterLine())
        reader.exeNode(sketch.m3dSketchBaseC::getCenterLine().getTreePtr(), data, 0);

    seSketchDataC* record = addSketchData();
    record->attach(sketch.getTreePtr(), 0);
    record->plane = plane;
    record->profiles = profiles;
    record->axis = builder.axis;
}

void createDraftDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateName, double designUnitBase,
                                IDispatch* documents, dispatchPtrT& out) {
    // Cleared first, so a throwing creation leaves out null instead of an earlier document.
    out = nullptr;
    dispatchPtrT created;
    createNewDocFromTemplate(progId, templateName, designUnitBase, documents, created);
    out = seCom::queryDispatch(created, SolidEdgeDraft::IID_DraftDocument);
}
