/*
 * Builds a blend on the first model as chamfers or a round over a list of (face, edge) pairs. Face
 * selections give every edge of each selected face. Intersection selections give the edges two
 * faces share. In both cases, edges whose curve has one of two skipped types are left out. Equal
 * setbacks make one chamfer over all edges, unequal setbacks make one chamfer per face, and a
 * round gets one radius per edge. Only the round gets a feature record. findFace, also used by
 * face annotations, takes the first face along the ray whose surface passes within 1e-6 of the
 * point.
 */
#include "blends.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "gen3dPart.h"
#include "itemHandlers.h"
#include "m3dFeatBody.h"
#include "seFaces.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;
// Curve dispatch types whose edges are left out of every edge list.
constexpr long kSkippedCurve1 = 462094738, kSkippedCurve2 = 462094742;

// The face comes first because unequal chamfers are grouped and referenced by it.
typedef std::vector<std::pair<dispatchPtrT, dispatchPtrT>> edgeListT;  // (face, edge)

bool skippedEdge(IDispatch* edge) {
    long type = TeskCadWin::getDispatchType(seCom::getObject(edge, did::edge::Curve));
    return type == kSkippedCurve1 || type == kSkippedCurve2;
}

// A null node is never a selection of either kind.
bool isBlendFaces(metaTreePtrT node) { return node && node.getKey().compare(m3dFeatBlendFacesC::typeKey()) == 0; }
bool isBlendFacesIntersection(metaTreePtrT node) {
    return node && node.getKey().compare(m3dFeatBlendFacesIntersectionC::typeKey()) == 0;
}

// findFace of every surface reference of the selection, nulls included.
template <class S>
void collectSurfaceFaces(dispatchPtrT& model, S& selection, std::vector<dispatchPtrT>& faces) {
    // Gives one slot per surface reference, in order, and keeps nulls, so callers can check the
    // count and each face.
    for (int i = 0; i < selection.getCount(); ++i) {
        m3dBlendRefSurfaceC surface = selection.getAt(i);
        double point[3], normal[3];
        surface.getPoint(point);
        surface.getDirection(normal);
        faces.push_back(findFace(model, vectorOf(point), vectorOf(normal)));
    }
}

// The edges of the first list that the second one holds too, told by
// their ids (each read once).
void appendCommonEdges(const dispatchPtrT& firstFace, IDispatch* edgesA, IDispatch* edgesB, edgeListT& out) {
    // Ids of the second list are read once. Each edge of the first list is then found by a linear
    // search, and every edge kept is paired with firstFace.
    long countA = seCom::toLong(seCom::get(edgesA, did::topologyCollection::Count)), countB = seCom::toLong(seCom::get(edgesB, did::topologyCollection::Count));
    std::vector<long> idsB;
    for (long j = 1; j <= countB; ++j) idsB.push_back(topologyId(seCom::item(edgesB, j), true));
    // An empty second list can share no edge, so the first list is not read.
    if (idsB.empty()) return;
    for (long i = 1; i <= countA; ++i) {
        dispatchPtrT a = seCom::item(edgesA, i);
        if (std::find(idsB.begin(), idsB.end(), topologyId(a, true)) == idsB.end()) continue;
        if (!skippedEdge(a)) out.push_back({firstFace, a});
    }
}

// A VARIANT array of the edges' objects.
_variant_t edgeArray(const edgeListT& edges) {
    // An empty edge list gives a zero-length array. If a put fails, the array is destroyed before
    // the error is thrown.
    SAFEARRAY* a = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(edges.size()));
    if (!a) throw _com_error(E_OUTOFMEMORY);
    for (long i = 0; i < long(edges.size()); ++i) {
        HRESULT hr = SafeArrayPutElement(a, &i, edges[size_t(i)].second.GetInterfacePtr());
        if (FAILED(hr)) {
            SafeArrayDestroy(a);
            seCom::check(hr);
        }
    }
    _variant_t v;
    V_VT(&v) = VT_ARRAY | VT_DISPATCH;
    V_ARRAY(&v) = a;
    return v;
}

_variant_t doubleArray(double value, size_t count) {
    // Every slot holds the same value; for example, radius 2.0 over three edges gives {2.0, 2.0,
    // 2.0}.
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, ULONG(count));
    if (!a) throw _com_error(E_OUTOFMEMORY);
    for (long i = 0; i < long(count); ++i) SafeArrayPutElement(a, &i, &value);
    _variant_t v;
    V_VT(&v) = VT_ARRAY | VT_R8;
    V_ARRAY(&v) = a;
    return v;
}

// Adds one chamfer over all edges with one setback.
void addEqualChamfer(IDispatch* model, const edgeListT& edges, double setback) {
    seCom::call(seCom::getObject(model, did::partFeatures::Chamfers), did::partFeatures::AddEqualChamfer,
                {seCom::i4(long(edges.size())), edgeArray(edges), seCom::r8(setback)});
}

// The face is passed first as the reference for the two setbacks.
void addUnequalChamfer(IDispatch* model, IDispatch* face, const edgeListT& edges, double setback1, double setback2) {
    seCom::call(seCom::getObject(model, did::partFeatures::Chamfers), did::partFeatures::AddUnequalChamfer,
                {seCom::disp(face), seCom::i4(long(edges.size())), edgeArray(edges), seCom::r8(setback1), seCom::r8(setback2)});
}

}  // namespace

vectorC3d<double> vectorOf(const double v[3]) {
    vectorC3d<double> out;
    out.x = v[0], out.y = v[1], out.z = v[2];
    return out;
}

// For each face along the ray, the predicate takes the face's parameters at the point and the
// surface point at them. The face is accepted when that point is within 1e-6; for example, (1, 2,
// 3.0000005) against (1, 2, 3) is 5e-7 away and passes.
dispatchPtrT findFace(dispatchPtrT& model, const vectorC3d<double>& point, const vectorC3d<double>& norm) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "findFace(model, point, norm)", 5000, [&]() -> dispatchPtrT {
        return firstFaceAlongRay(model, point, norm, [&](IDispatch* face) {
            seCom::doubleArrayC params, found;
            paramsAtPoint(face, false, point, params);
            seCom::call(face, did::face::GetPointAtParam, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(found.ref())});
            double dx = found.at(0) - point.x, dy = found.at(1) - point.y, dz = found.at(2) - point.z;
            return std::sqrt(dx * dx + dy * dy + dz * dz) <= 1e-6;
        });
    });
}

meta3dComFeatBlendC::meta3dComFeatBlendC() : myMetaComC(m3dFeatBlendC::typeKey()) {}

void meta3dComFeatBlendC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader, node, data)", 5000, [&]() {
        metaTreePtrT blendNode = node.getParent();
        if (!blendNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dFeatBlendC blend(blendNode, 0);
        // Collections are 1-based: item 1 is the first model.
        dispatchPtrT model = seCom::item(seCom::getObject(part->partDocument, did::partDocument::Models), 1);

        edgeListT edges;
        m3dFeatBlendSelectionC selections = blend.getSelection();
        // Selections are read by child index until the first null child.
        for (int s = 0;; ++s) {
            metaTreePtrT selection = selections.getChildNode(s);
            if (!selection) break;
            if (isBlendFaces(selection)) {
                m3dFeatBlendFacesC faces(selection, 0);
                // Faces are told apart by ID within one selection only, so a face picked twice
                // there gives its edges once. The same face in another selection gives its edges
                // again.
                std::set<long> seen;
                for (int i = 0; i < faces.getCount(); ++i) {
                    m3dBlendRefSurfaceC surface = faces.getAt(i);
                    double point[3], normal[3];
                    surface.getPoint(point);
                    surface.getDirection(normal);
                    dispatchPtrT face = findFace(model, vectorOf(point), vectorOf(normal));
                    // A face selection whose face is not found fails the build, while an
                    // intersection selection is only skipped.
                    seCom::needObject(face.GetInterfacePtr());
                    if (!seen.insert(seCom::toLong(seCom::get(face, did::face::ID))).second) continue;
                    dispatchPtrT faceEdges = seCom::getObject(face, did::face::Edges);
                    long count = seCom::toLong(seCom::get(faceEdges, did::topologyCollection::Count));
                    for (long k = 1; k <= count; ++k) {
                        dispatchPtrT edge = seCom::item(faceEdges, k);
                        if (!skippedEdge(edge)) edges.push_back({face, edge});
                    }
                }
            } else if (isBlendFacesIntersection(selection)) {
                m3dFeatBlendFacesIntersectionC pair(selection, 0);
                std::vector<dispatchPtrT> faces;
                collectSurfaceFaces(model, pair, faces);
                // Needs exactly two found faces; anything else drops the selection without notice.
                if (faces.size() != 2 || !faces[0] || !faces[1]) continue;
                appendCommonEdges(faces[0], seCom::getObject(faces[0], did::face::Edges), seCom::getObject(faces[1], did::face::Edges), edges);
            }
        }

        if (blend.hasChamfer()) {
            m3dFeatBlendChamferC chamfer = blend.getChamfer();
            double setback1 = chamfer.getOffset1(), setback2 = chamfer.getOffset2();
            const double setbacks[2] = {setback1, setback2};
            // Both setbacks are checked before any chamfer is made, and a failure names the blend.
            checkFiniteNumbers(setbacks, 2, itemText(key, blend.getName()));
            // Setbacks closer than 1e-10 count as equal; for example, 0.002 and 0.002 give one
            // equal chamfer and no record.
            if (std::fabs(setback1 - setback2) < 1e-10) {
                addEqualChamfer(model, edges, setback1);
                return;
            }
            // Pairs are grouped by face identity in order of first appearance; for example,
            // (f1,e1), (f2,e2), (f1,e3) give f1 with {e1,e3} and f2 with {e2}.
            std::vector<std::pair<dispatchPtrT, edgeListT>> byFace;
            for (const auto& e : edges) {
                auto group = byFace.begin();
                while (group != byFace.end() && !seCom::sameObject(group->first, e.first)) ++group;
                if (group == byFace.end()) {
                    byFace.push_back({e.first, {}});
                    group = byFace.end() - 1;
                }
                group->second.push_back(e);
            }
            // One unequal chamfer per face group, with no feature record.
            for (const auto& group : byFace) addUnequalChamfer(model, group.first, group.second, setback1, setback2);
        } else if (blend.hasRound()) {
            double radius = blend.getRound().getRadius();
            checkFiniteNumbers(&radius, 1, itemText(key, blend.getName()));
            // Radius array length equals the edge count; the remaining arguments are left out.
            dispatchPtrT round = seCom::callObject(seCom::getObject(model, did::partFeatures::Rounds), did::partFeatures::AddRound,
                                                   {seCom::i4(long(edges.size())), edgeArray(edges), doubleArray(radius, edges.size()),
                                                    seCom::missing(), seCom::missing(), seCom::missing(), seCom::missing()});
            // Only the round is recorded, as its IDispatch; a blend with neither chamfer nor round
            // adds nothing.
            seFeatureDataC* record = part->addFeatureData(blend);
            record->feature = seCom::queryDispatch(round, IID_IDispatch);
        }
    });
}
