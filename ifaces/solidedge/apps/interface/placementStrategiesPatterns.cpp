/*
 * Finds which feature pattern of the picked part holds each picked edge or face and uses that to
 * record pattern positions, to drop repeated picks and to ask once whether a pattern is to be
 * filled. patternsOfPick leads from a pick through its reference to the occurrence, the part
 * document's first model and that model's patterns. numberInFeature and occurrenceFeatures then
 * find the picked geometry by topology id among the features of each pattern occurrence. The edge
 * and face entry points differ only by pickKindE and each runs in a trace frame. The
 * pattern-number list and the selection's objects and points are shared state, and objects and
 * points must stay index-aligned because a removal takes both at the same index.
 */
#include "placementStrategiesPatterns.h"
#include "placementStrategiesPrivate.h"

#include "TeskCadCommLog.h"
#include "seLog.h"
#include "seFaces.h"
#include "seOccurrences.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

const char* const kPatternsSource = "placementStrategiesPatterns.cpp";

// What a pick leads to: the occurrence it was made through, the picked
// edge or face (null when it is another kind of object) and the patterns
// of the first model of the occurrence's part.
struct pickPatternsS {
    dispatchT occurrence;
    dispatchT geometry;
    dispatchT patterns;
};

// A read by name that must give an object: a failed read or an empty answer
// raises E_POINTER.
dispatchT neededObject(IDispatch* object, const wchar_t* name, const seCom::argsT& args = {}) {
    seCom::needObject(object);
    dispatchT result = seCom::byName::getObject(object, name, args);
    seCom::needObject(result.GetInterfacePtr());
    return result;
}

// Every missing step of the walk raises E_POINTER through needObject, except geometry, which is
// left null when the pick resolves to another kind of object. Only model 1 of the part is read, so
// patterns of other models are never searched.
pickPatternsS patternsOfPick(IDispatch* pick, const IID& geometryIid) {
    pickPatternsS out;
    dispatchT reference = seCom::queryDispatch(pick, SolidEdgeFramework::IID_Reference);
    seCom::needObject(reference.GetInterfacePtr());
    out.occurrence = resolveReferenceObject(seCom::getObject(reference, did::reference::Parent));
    seCom::needObject(out.occurrence.GetInterfacePtr());
    out.geometry = seCom::queryDispatch(resolveReferenceObject(dispatchT(pick)), geometryIid);
    dispatchT document = neededObject(out.occurrence, L"PartDocument");
    dispatchT models = neededObject(document, L"Models");
    dispatchT model = seCom::item(models, 1);
    seCom::needObject(model.GetInterfacePtr());
    out.patterns = seCom::getObject(model, did::partFeatures::Patterns);
    seCom::needObject(out.patterns.GetInterfacePtr());
    return out;
}

enum class pickKindE { edge, face };

// The edge (face) number k, 1-based, of the picked geometry (told by its
// topology id) among the feature's edges (faces); 0 when it is none of them.
long numberInFeature(IDispatch* feature, long geometryId, pickKindE kind) {
    dispatchT list = neededObject(feature, kind == pickKindE::edge ? L"Edges" : L"Faces", {seCom::intArg(1)});
    dispatchT typed =
        seCom::queryDispatch(list, kind == pickKindE::edge ? SolidEdgeGeometry::IID_Edges : SolidEdgeGeometry::IID_Faces);
    seCom::needObject(typed.GetInterfacePtr());
    long count = seCom::toLong(seCom::get(typed, did::topologyCollection::Count));
    // Elements are numbered from 1. When the feature has six faces and the third carries
    // geometryId, 3 is returned; an element that does not answer the typed interface is skipped.
    for (long k = 1; k <= count; ++k) {
        dispatchT element = seCom::queryDispatch(seCom::item(typed, k),
                                                 kind == pickKindE::edge ? SolidEdgeGeometry::IID_Edge : SolidEdgeGeometry::IID_Face);
        if (element && topologyId(element, kind == pickKindE::edge) == geometryId) return k;
    }
    return 0;
}

bool isDuplicate(const patternNumListT& nums, int patternNum, int featureNum, int number, pickKindE kind) {
    // The unsigned answers are turned into bool: any nonzero value means a duplicate.
    return (kind == pickKindE::edge ? isDuplicateEdge(nums, patternNum, featureNum, number)
                                    : isDuplicateFace(nums, patternNum, featureNum, number)) != 0;
}

unsigned seekAndDestroyDuplicates(patternNumListT& patternNums, mySelectorC::objectListT& objects,
                                  mySelectorC::pointListT& points, pickKindE kind) {
    const IID& geometryIid = kind == pickKindE::edge ? SolidEdgeGeometry::IID_Edge : SolidEdgeGeometry::IID_Face;
    // i is an int and the size is read again on every pass, so after an erase the --i makes the
    // next pass look at the pick that slid into position i.
    for (int i = 0; i < int(objects.size()); ++i) {
        pickPatternsS pick = patternsOfPick(objects[size_t(i)], geometryIid);
        if (!pick.geometry) continue;  // never matches
        const long geometryId = topologyId(pick.geometry, kind == pickKindE::edge);
        bool found = false;
        long patternCount = seCom::toLong(seCom::get(pick.patterns, did::partFeatures::ListCount));
        // The first pattern, occurrence and feature holding the geometry decide, and found ends
        // all three loops.
        for (long p = 1; p <= patternCount && !found; ++p) {
            dispatchT pattern = seCom::item(pick.patterns, p);
            seCom::needObject(pattern.GetInterfacePtr());
            long occurrences = seCom::toLong(seCom::get(pattern, did::pattern::OccurrenceCount));
            for (long occurrenceNum = 1; occurrenceNum <= occurrences && !found; ++occurrenceNum) {
                std::vector<dispatchT> features = occurrenceFeatures(pattern, occurrenceNum);
                for (size_t j = 0; j < features.size() && !found; ++j) {
                    long k = numberInFeature(features[j], geometryId, kind);
                    if (k == 0) continue;
                    found = true;
                    // p and k are 1-based but the feature number is j, the 0-based index in the
                    // occurrence's feature list. The test leaves out occurrenceNum. Example: pick
                    // 0 is recorded as pattern 2, feature 0, edge 5 in occurrence 1; a later pick
                    // of edge 5 of feature 0 in occurrence 3 matches and is removed.
                    if (!patternNums.empty() && isDuplicate(patternNums, int(p), int(j), int(k), kind)) {
                        // The object and its point go at the same index, so the two lists stay
                        // aligned.
                        objects.erase(objects.begin() + i);
                        points.removeAt(size_t(i));
                        --i;
                        break;
                    }
                    patternNumS record;
                    record.patternNum = int(p);
                    record.secondNum = int(occurrenceNum);
                    record.featureNum = int(j);
                    record.edgeNum = kind == pickKindE::edge ? int(k) : -1;
                    record.faceNum = kind == pickKindE::face ? int(k) : -1;
                    // selectionNum is the pick's index in the selection after the removals made so
                    // far.
                    record.selectionNum = i;
                    patternNums.push_back(record);
                }
            }
        }
    }
    return 0;
}

// Only the first pick that lies on a pattern leads to the question; once it is answered, later
// picks and patterns are not examined.
int usePatterns(const mySelectorC::objectListT& objects, const fillPatternsQuestionF& askFillPatterns, pickKindE kind,
                const char* failureText) {
    const IID& geometryIid = kind == pickKindE::edge ? SolidEdgeGeometry::IID_Edge : SolidEdgeGeometry::IID_Face;
    for (size_t i = 0; i < objects.size(); ++i) {
        pickPatternsS pick = patternsOfPick(objects[i], geometryIid);
        if (!pick.geometry) continue;  // never on a pattern
        const long geometryId = topologyId(pick.geometry, kind == pickKindE::edge);
        long patternCount = seCom::toLong(seCom::get(pick.patterns, did::partFeatures::ListCount));
        for (long p = 1; p <= patternCount; ++p) {
            dispatchT pattern = seCom::item(pick.patterns, p);
            std::vector<dispatchT> elements;
            if (kind == pickKindE::edge) getAllEdges(elements, pattern);
            else getAllCones(elements, pattern);
            bool onPattern = false;
            for (const dispatchT& e : elements)
                if (e && topologyId(e, kind == pickKindE::edge) == geometryId) {
                    onPattern = true;
                    break;
                }
            if (!onPattern) continue;
            int option = -1;
            // A missing question function counts as a failed question: it is logged and -1 is
            // returned.
            if (!askFillPatterns || askFillPatterns(option)) {
                SE_LOG(5000, mzComStringC(failureText));
                return -1;
            }
            // Any answer other than 1 or 0 becomes -1.
            return option == 1 ? 1 : option == 0 ? 0 : -1;
        }
    }
    // When no pick lies on a pattern, 0 is returned without asking.
    return 0;
}

}  // namespace

std::vector<dispatchT> occurrenceFeatures(IDispatch* pattern, long occurrenceNum) {
    // The owner holds the array the call fills by reference, and arrayObjects turns it into
    // dispatch pointers before the owner goes out of scope.
    seCom::safeArrayOwnerS features;
    seCom::call(pattern, did::pattern::GetOccurrenceFeatures,
                {seCom::i4(occurrenceNum), seCom::objectArrayRef(&features.array)});
    return arrayObjects(features.array);
}

_variant_t occurrenceArray(IDispatch* occurrence) {
    // Held until the variant takes it: an element that cannot be put frees it.
    seCom::safeArrayOwnerS array{SafeArrayCreateVector(VT_DISPATCH, 0, 1)};
    // SafeArrayCreateVector gives null when it cannot allocate, which is reported as
    // E_OUTOFMEMORY.
    if (!array.array) throw _com_error(E_OUTOFMEMORY);
    long first = 0;
    // Index 0 is the vector's lower bound. seCom::check throws on a failed HRESULT, and the owner
    // then frees the array.
    seCom::check(SafeArrayPutElement(array.array, &first, occurrence));
    _variant_t out;
    // The variant type must match the VT_DISPATCH elements the array was created with.
    V_VT(&out) = VT_ARRAY | VT_DISPATCH;
    // handOver passes the array to the variant, which frees it when it is cleared, so the owner no
    // longer does.
    V_ARRAY(&out) = array.handOver();
    return out;
}

unsigned seekAndDestroyDuplicateEdges(patternNumListT& patternNums, mySelectorC::objectListT& objects,
                                      mySelectorC::pointListT& points) {
    return logTracedFrameT(kPatternsSource, __func__, __LINE__, "seekAndDestroyDuplicateEdges()", 5000,
                           [&]() { return seekAndDestroyDuplicates(patternNums, objects, points, pickKindE::edge); });
}

unsigned seekAndDestroyDuplicateFaces(patternNumListT& patternNums, mySelectorC::objectListT& objects,
                                      mySelectorC::pointListT& points) {
    return logTracedFrameT(kPatternsSource, __func__, __LINE__, "seekAndDestroyDuplicateFaces()", 5000,
                           [&]() { return seekAndDestroyDuplicates(patternNums, objects, points, pickKindE::face); });
}

int findPatternEntry(const patternNumListT& patternNums, int selectionIndex) {
    for (size_t i = 0; i < patternNums.size(); ++i)
        if (patternNums[i].selectionNum == selectionIndex) return int(i);
    return -1;
}

int usePatternsEdgeSelection(const mySelectorC::objectListT& objects, const fillPatternsQuestionF& askFillPatterns) {
    // Both functions log the same words.
    return logTracedFrameT(kPatternsSource, __func__, __LINE__, "usePatternsEdgeSelection(placementManager)", 5000, [&]() {
        return usePatterns(objects, askFillPatterns, pickKindE::edge,
                           "usePatternsFaceSelection placementManager.DisplayQueryFillPatternsDialog failed");
    });
}

// Same as the edge variant, but the elements of each pattern come from getAllCones.
int usePatternsFaceSelection(const mySelectorC::objectListT& objects, const fillPatternsQuestionF& askFillPatterns) {
    return logTracedFrameT(kPatternsSource, __func__, __LINE__, "usePatternsFaceSelection(placementManager)", 5000, [&]() {
        return usePatterns(objects, askFillPatterns, pickKindE::face,
                           "usePatternsFaceSelection placementManager.DisplayQueryFillPatternsDialog failed");
    });
}

}  // namespace PlacementStrategies
