/*
 * Drills the holes that a placed model's negative parts describe into Solid Edge part documents.
 * ApplyDrillings drives the work: it builds an interpart construction from the picked part and the
 * connection point's insertion face, and handleCPDrilling uses chooseConnectionPointDrilling to
 * pick the negative member whose drilling fits the connection point and builds that drilling. A
 * ray from the picked point is then cast through the assembly's occurrences with findByRay, and
 * any part it meets at the expected distance is drilled by handleDrilling with another negative
 * member. Both passes read the placement manager's m3d document, which must first be switched to
 * Solid Edge lengths. The member index chosen in the first pass is handed to the second so that
 * the same member is not used twice.
 */
#include "placementStrategiesHoles.h"

#include <cmath>
#include <numbers>

#include "TeskCadComm.h"
#include "TeskCadCommContext.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "cadNativeTypes.h"
#include "m3dAsm.h"
#include "m3dMatrix.h"
#include "m3dParamLocation.h"
#include "matesHandler.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seHoles.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"

namespace PlacementStrategies {

namespace {

// Source name passed to every log line and creation warning written from this file.
const char* const kHolesSource = "placementStrategiesHoles.cpp";

namespace did = solidedge::dispid;
// "Add2" may answer a collection of the one construction it made.
constexpr GUID kConstructionListIid = {0x1B73DCA5, 0xBD5D, 0x11D3, {0xA4, 0x22, 0x00, 0x04, 0xAC, 0x96, 0x8F, 0x18}};
// A connection point exactly at the drilling's start or depth matches,
// also after the unit change rounded the values.
constexpr double kDepthTolerance = 1e-9;

// A drilling's axis in assembly coordinates: dW is the drilling direction and sW its start point,
// both carried through the member's matrix.
struct drillingFrameS {
    double dW[3];
    double sW[3];
};

// Applies the member matrix with the point as a row vector: rows 0 to 2 turn the vector and
// elements 12 to 14 add the translation, which only the start point gets. Example: with an
// identity rotation, translation (10, 0, 0) and start (0, 0, 5), sW is (10, 0, 5) and the
// direction keeps its value.
drillingFrameS worldFrame(m3dMemberC& member, m3dFeatDrillingC& drilling) {
    double mat[16], start[3], direction[3];
    member.getMatrix(mat);
    drilling.getStartPoint(start);
    drilling.getDirection(direction);
    drillingFrameS f;
    for (int c = 0; c < 3; ++c) {
        f.dW[c] = direction[0] * mat[c] + direction[1] * mat[4 + c] + direction[2] * mat[8 + c];
        f.sW[c] = start[0] * mat[c] + start[1] * mat[4 + c] + start[2] * mat[8 + c] + mat[12 + c];
    }
    return f;
}

// The negative part of a member in Solid Edge lengths and its drilling;
// false for a member without a negative part.
bool negativeDrilling(m3dMemberC& member, m3dFeatDrillingC& drilling) {
    // A member without a part, or whose part is not negative, leaves drilling untouched and is
    // skipped by every caller.
    if (!member.hasPart()) return false;
    m3dPartC part = member.getPart();
    if (!part.isNegative()) return false;
    part.setUnitBase(1000.0, true);
    // The feature comes from the part item keyed "DRILLING"; callers test isValid before they use
    // it.
    drilling = m3dFeatDrillingC(part.getPartItems().getItemByKey("DRILLING"), 0);
    return true;
}

}  // namespace

// The occurrence a reference stands on is read from its Parent property.
dispatchT getReferenceOccurrence(IDispatch* reference) { return seCom::getObject(reference, did::reference::Parent); }

// Wraps object in one reference per assembly level, from the given occurrence outwards, until the
// top assembly holds it. Example: a face in part occurrence P inside sub-assembly S of top
// assembly A gives first S's document CreateReference(P, face), then A's CreateReference(S, that
// reference). A null result from any level leaves reference null.
void createNestedReference(IDispatch* assembly, IDispatch* occurrence, IDispatch* object, dispatchT& reference) {
    seCom::needObject(assembly);
    dispatchT current(object), occ(occurrence);
    while (occ) {
        // The document that holds the occurrence: a sub-assembly's, or the
        // top assembly.
        dispatchT parent = getParentOcc(dispatchT(assembly), occ);
        // With no parent, or when the parent is the assembly itself, the top assembly holds the
        // reference.
        dispatchT holder = parent && !seCom::sameObject(parent, assembly)
                               ? seCom::getObject(parent, did::occurrence::OccurrenceDocument)
                               : dispatchT(assembly);
        seCom::needObject(holder.GetInterfacePtr());
        current = seCom::byName::callObject(holder, L"CreateReference", {seCom::disp(occ), seCom::disp(current)});
        // The walk ends once the top assembly has made the reference, or when a level gives no
        // reference.
        if (!current || seCom::sameObject(holder, assembly)) break;
        occ = parent;
    }
    reference = current;
}

// Two passes over the members. The first takes the first negative member whose axis passes the
// connection point between the drilling's start and depth; an invalid drilling there stops the
// search with invalidDrilling set. The second, without a depth check, takes the first valid
// drilling that points against the connection point's Z axis. With no match, offset and shift are
// zero, memberIndex stays as passed and drilling keeps the last negative member's drilling seen.
cpDrillingChoiceS chooseConnectionPointDrilling(m3dAsmC& placed, const double cpMatrix[16], bool directionNotNegative,
                                                int memberIndex) {
    cpDrillingChoiceS out;
    out.memberIndex = memberIndex;
    // Elements 8 to 10 of the matrix hold its Z axis and 12 to 14 its origin.
    const double* Z = cpMatrix + 8;
    const double* cpPos = cpMatrix + 12;
    m3dMembersC members = placed.getMembers();
    const int count = members.getMemberCount();

    for (int i = 0; i < count; ++i) {
        m3dMemberC member = members.getMember(i);
        m3dFeatDrillingC drilling;
        if (!negativeDrilling(member, drilling)) continue;
        out.drilling = drilling;
        if (!drilling.isValid()) {
            out.invalidDrilling = true;
            return out;
        }
        drillingFrameS f = worldFrame(member, drilling);
        double t = 0;
        // t is the connection point's distance along the drilling axis from its start, the dot
        // product of direction and (point minus start).
        for (int c = 0; c < 3; ++c) t += f.dW[c] * (cpPos[c] - f.sW[c]);
        // Example: with depth 20, t = 20 + 1e-10 still matches, while t = -0.001 skips the member.
        if (t < -kDepthTolerance || t > drilling.getDepth() + kDepthTolerance) continue;
        double d = std::sqrt((Z[0] - f.dW[0]) * (Z[0] - f.dW[0]) + (Z[1] - f.dW[1]) * (Z[1] - f.dW[1]) +
                             (Z[2] - f.dW[2]) * (Z[2] - f.dW[2]));
        // same holds when the Z axis and the drilling direction coincide to within 1e-6.
        bool same = d <= 1e-6;
        out.t = t;
        // Example: t = 5 in the same direction gives offset 0 and shift 5 when
        // directionNotNegative, else offset 5 and shift 0; in any other direction both are -5.
        out.offset = same ? (directionNotNegative ? 0.0 : t) : -t;
        out.shift = same ? (directionNotNegative ? t : 0.0) : -t;
        out.memberIndex = i;
        out.matched = true;
        return out;
    }

    for (int i = 0; i < count; ++i) {
        m3dMemberC member = members.getMember(i);
        m3dFeatDrillingC drilling;
        if (!negativeDrilling(member, drilling) || !drilling.isValid()) continue;
        out.drilling = drilling;
        drillingFrameS f = worldFrame(member, drilling);
        // Kept only when the dot product of Z and the drilling direction is below -1e-6; for Z =
        // (0, 0, 1) and direction (0, 0, -1) the test value is 1 and the member is taken.
        if (-(Z[0] * f.dW[0] + Z[1] * f.dW[1] + Z[2] * f.dW[2]) <= 1e-6) continue;
        double t = 0;
        for (int c = 0; c < 3; ++c) t += f.dW[c] * (cpPos[c] - f.sW[c]);
        out.t = t;
        out.offset = out.shift = -t;
        out.memberIndex = i;
        out.matched = true;
        return out;
    }
    out.offset = out.shift = 0;
    return out;
}

// Both the document and the assembly view of it get the same unit base before member matrices or
// drillings are read.
void bringToSolidEdgeUnits(m3dDocumentC& placedDocument, m3dAsmC& placed) {
    placedDocument.setUnitBase(1000.0, true);
    placed.setUnitBase(1000.0, true);
}

namespace {

// Writes only when the code-tracking channel lets level 5000 through.
void logHoleText(const mzComStringC& text, const char* function, int line) {
    if (logChannelAllows(codetrackChannel(), 5000)) logChannelWrite(codetrackChannel(), 5000, kHolesSource, function, line, text);
}
// Passes the caller's function name and line, not those of logHoleText.
#define HOLES_LOG(text) logHoleText((text), __func__, __LINE__)

// Looks up the text for key in the resources of the user application.
mzComStringC catalogText(const char* key) {
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

// Shows a creation warning at the given level, marked as coming from this file.
void warn(int level, const char* source, const mzComStringC& text, const char* function, int line) {
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevel(level), mzComStringC(source), text, TeskCadComm::getUserApplicationName(), kHolesSource,
                            function, line);
}

// A part in synchronous modelling (1) goes ordered (2).
void orderedModeling(IDispatch* part) {
    // Any other modelling mode is left as it is.
    if (seCom::toLong(seCom::get(part, did::partDocument::ModelingMode)) == 1)
        seCom::put(part, did::partDocument::ModelingMode, seCom::i4(2));
}

// A missing interface is turned into a _com_error with E_POINTER, so callers never go on with a
// null pointer.
dispatchT needInterface(IDispatch* object, const IID& iid) {
    dispatchT out = seCom::queryDispatch(object, iid);
    if (!out) throw _com_error(E_POINTER);
    return out;
}

// The drilling's DIRECTION becomes the normal of the construction's last
// face, negated when directionNotNegative.
void directionFromConstruction(IDispatch* construction, m3dFeatDrillingC& drilling, bool directionNotNegative) {
    // The construction's faces are read with argument 1 and the last face of the 1-based
    // collection is taken.
    dispatchT faces = seCom::getObject(construction, did::interpartConstruction::Faces, {seCom::i4(1)});
    long n = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
    dispatchT face = needInterface(seCom::item(faces, n),
                                   SolidEdgeGeometry::IID_Face);
    vectorC3d<double> normal;
    getFaceNormal(face, normal);
    // Example: a face normal (0, 0, 1) gives the direction (0, 0, -1) when directionNotNegative
    // and (0, 0, 1) otherwise.
    const double sign = directionNotNegative ? -1.0 : 1.0;
    const double direction[3] = {sign * normal.x, sign * normal.y, sign * normal.z};
    drilling.setDirection(direction);
}

// Edge 2 of the construction.
dispatchT constructionEdge(IDispatch* construction) {
    // Edges is read with argument 1; a missing collection or edge throws through needInterface.
    dispatchT edges = needInterface(seCom::getObject(construction, did::interpartConstruction::Edges, {seCom::i4(1)}),
                                    SolidEdgeGeometry::IID_Edges);
    return needInterface(seCom::item(edges, 2),
                         SolidEdgeGeometry::IID_Edge);
}

// coord is the coordinate system the drilling made: its method is called
// through its own dispatch.
void tieToEdge(IDispatch* coord, IDispatch* edge) {
    // The coordinate system is passed both as target and as an argument, with the edge and the
    // value 1; the remaining six arguments are left missing.
    seCom::needObject(coord);
    seCom::call(coord, did::coordinateSystem::SetOrientationByEdge,
                {seCom::vbool(true), seCom::disp(coord), seCom::disp(edge), seCom::i4(1), seCom::missing(),
                 seCom::missing(), seCom::missing(), seCom::missing(), seCom::missing(), seCom::missing()});
}

// A second coordinate system shifted by shift along coord's Z axis (turned
// as turns says) and the reference plane normal to its Z axis.
dispatchT shiftedStartPlane(IDispatch* partDocument, IDispatch* coord, double shift, const seCom::argsT& turns) {
    // The three turn values are appended after shift; callers pass either three missing values or
    // a first angle of pi or 0 followed by two zeros.
    seCom::argsT args = {seCom::disp(coord), seCom::disp(nullptr), seCom::i4(16384), seCom::i4(0), seCom::i4(0), seCom::r8(shift)};
    args.insert(args.end(), turns.begin(), turns.end());
    dispatchT second = seCom::callObject(seCom::getObject(partDocument, did::partDocument::CoordinateSystems),
                                         did::coordinateSystems::Add, args);
    // Axis 3 of the new system is taken as an edge, and the reference plane is built normal to it
    // at the new system.
    dispatchT axis = needInterface(seCom::getObject(second, did::coordinateSystem::Axis, {seCom::i4(3)}),
                                   SolidEdgeGeometry::IID_Edge);
    return seCom::callObject(seCom::getObject(partDocument, did::partDocument::RefPlanes),
                             did::refPlanes::AddNormalToCurve,
                             {seCom::disp(axis), seCom::i4(14), seCom::disp(second), seCom::i4(9), seCom::i4(0)});
}

// The translated geometry warning of a drilling Solid Edge cannot build.
void notConstructable(IDispatch* partDocument, const char* source, const char* function, int line) {
    // The %1 placeholder of the catalog text is filled with the part document's name.
    HOLES_LOG(mzComStringC("Drilling is not constructable in SE"));
    mzComStringC text = catalogText("Msg_3dExport_002");
    text.replace(
        mzComStringC("%1"),
        mzComStringC(static_cast<const wchar_t*>(seCom::toText(seCom::get(partDocument, did::document::Name)))));
    warn(TeskCadXchg::warnLevelGeometry, source, text, function, line);
}

// The first negative member other than skip; false when there is none.
bool dependentMember(m3dAsmC& placed, int skip, m3dMemberC& member, m3dFeatDrillingC& drilling) {
    // With skip at -1 this is the first negative member. The drilling is not checked for validity
    // here; callers do that.
    m3dMembersC members = placed.getMembers();
    const int count = members.getMemberCount();
    for (int i = 0; i < count; ++i) {
        if (i == skip) continue;
        m3dMemberC candidate = members.getMember(i);
        if (negativeDrilling(candidate, drilling)) {
            member = candidate;
            return true;
        }
    }
    return false;
}

// Copies a one-dimensional array of doubles into a vector; a null array gives an empty vector.
std::vector<double> doublesOf(SAFEARRAY* a) {
    std::vector<double> out;
    if (!a) return out;
    // Preset bounds of 0 and -1 make the loop run zero times if the bound calls fail.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
        double v = 0;
        SafeArrayGetElement(a, &i, &v);
        out.push_back(v);
    }
    return out;
}

}  // namespace

// Navigates from the resolved occurrence to the InterpartConstructions of its document, then calls
// Add2 with the occurrence as given and the face reference. An empty dispatch comes back when the
// collection is missing or Add2 fails; otherwise the assembly is updated before the construction
// is returned.
dispatchT createInterpartConstruction(IDispatch* occurrence, IDispatch* faceReference, IDispatch* assemblyDocument) {
    return logTracedCallT(kHolesSource, __func__, __LINE__, "createInterpartConstruction( occurrence, faceReference, assemblyDocument )",
                          5000, [&]() -> dispatchT {
        dispatchT resolved = resolveReferenceObject(dispatchT(occurrence));
        dispatchT interpart = seCom::byName::getObject(
            seCom::byName::getObject(seCom::byName::getObject(resolved, L"OccurrenceDocument"), L"Constructions"),
            L"InterpartConstructions");
        if (!interpart) return {};
        _variant_t result;
        if (!seCom::byName::call(interpart, L"Add2", result, {seCom::disp(occurrence), seCom::disp(faceReference)}))
            return {};
        dispatchT construction = seCom::objectOf(result);
        updateAllIfAssembly(assemblyDocument);
        return construction;
    });
}

// Returns false, building nothing, when the chosen drilling is invalid (with a warning) or when no
// negative member exists. Otherwise memberIndex is set to the chosen member. offset is written
// only when the chosen offset exceeds 1e-6 in size and the document is a part, so the caller's
// value stays otherwise.
bool handleCPDrilling(mzComObjPtrT<sePlacementManager>& manager, dispatchT& partDocument, dispatchT construction,
                      TeskCadProxies::matrixC4x4<double>& cpMatrix, bool directionNotNegative, double& offset,
                      int& memberIndex) {
    return logTracedCallT(kHolesSource, __func__, __LINE__,
                          "handleCPDrilling( manager, partDocument, construction, cpMatrix, directionNotNegative, offset, memberIndex )",
                          5000, [&]() -> bool {
        seCom::needObject(partDocument.GetInterfacePtr());
        orderedModeling(partDocument);
        m3dDocumentC placedDocument = manager->GetM3dDocument();
        m3dAsmC placed(placedDocument, 0);
        cpDrillingChoiceS choice = chooseConnectionPointDrilling(placed, cpMatrix.m, directionNotNegative, memberIndex);
        if (choice.invalidDrilling) {
            mzComStringC text = catalogText("Msg_placement_027");
            HOLES_LOG(text);
            warn(TeskCadXchg::warnLevelPartStep, "handleCPDrilling", text, __func__, __LINE__);
            return false;
        }
        if (!choice.drilling.isValid()) return false;  // no negative member at all
        memberIndex = choice.memberIndex;
        m3dFeatDrillingC drilling = choice.drilling;
        // The drilling's direction is taken from the construction's face, replacing the model's
        // own direction before the feature is built.
        directionFromConstruction(construction, drilling, directionNotNegative);

        dispatchT coord;
        dispatchT refPlane = createDrilling(drilling, partDocument, coord);
        // The edge is fetched before the plane check, so a construction without a second edge
        // throws even when the drilling could not be built.
        dispatchT edge = constructionEdge(construction);
        if (!refPlane) {
            notConstructable(partDocument, "Geometry Engine", __func__, __LINE__);
            return false;
        }
        // The active document is captured now and updated after the second drilling step.
        dispatchT activeDocument =
            seCom::byName::getObject(seCom::byName::getObject(partDocument, L"Application"), L"ActiveDocument");
        // Only part documents get the edge orientation and the shifted start plane; other
        // documents drill on the plane createDrilling returned.
        if (TeskCadWin::getDispatchType(partDocument) == solidedge::documentTypePart) {
            tieToEdge(coord, edge);
            if (std::fabs(choice.offset) > 1e-6) {
                offset = choice.offset;
                // Example: offset -5 with shift -5 moves the start plane 5 units back along the
                // coordinate system's Z axis and reports -5 as offset.
                refPlane = shiftedStartPlane(partDocument, coord, choice.shift,
                                             {seCom::missing(), seCom::missing(), seCom::missing()});
            }
        }
        createDrilling2(drilling, partDocument, refPlane);
        updateAllIfAssembly(activeDocument);
        return true;
    });
}

// Drills the part that the ray found, using the first negative member other than memberIndex. The
// drilling always starts on a plane shifted by |t| along the new coordinate system's Z axis,
// turned by pi when the connection point's Z axis equals the drilling direction. Example: t = -7
// gives a shift of 7. The active document is not updated here; the caller does it.
bool handleDrilling(mzComObjPtrT<sePlacementManager>& manager, dispatchT& partDocument, dispatchT construction,
                    TeskCadProxies::matrixC4x4<double>& cpMatrix, bool directionNotNegative, int memberIndex) {
    return logTracedCallT(kHolesSource, __func__, __LINE__,
                          "handleDrilling( manager, partDocument, construction, cpMatrix, directionNotNegative, memberIndex )", 5000,
                          [&]() -> bool {
        seCom::needObject(partDocument.GetInterfacePtr());
        orderedModeling(partDocument);
        m3dDocumentC placedDocument = manager->GetM3dDocument();
        m3dAsmC placed(placedDocument, 0);
        m3dMemberC member;
        m3dFeatDrillingC drilling;
        // No other negative member means the chosen connection point does not fit the model; the
        // user sees this in the status line.
        if (!dependentMember(placed, memberIndex, member, drilling)) {
            HOLES_LOG(mzComStringC("Inconsistent connection point selected"));
            setStatusText(manager->getApplication(), translateAddinString(L"Ein ung\u00fcltiger Verbindungspunkt wurde selektiert"));
            return false;
        }
        // An invalid drilling is reported in the status bar, not as a creation warning as in
        // handleCPDrilling.
        if (!drilling.isValid()) {
            mzComStringC text = catalogText("Msg_placement_027");
            HOLES_LOG(text);
            seCom::put(manager->getApplication(), did::application::StatusBar,
                       seCom::bstr(text.toStdWString().c_str()));
            return false;
        }
        drillingFrameS w = worldFrame(member, drilling);
        const double* Z = cpMatrix.m + 8;
        const double* cpPos = cpMatrix.m + 12;
        double t = 0, d2 = 0;
        // Same axis distance and direction test as chooseConnectionPointDrilling, without the
        // depth range.
        for (int c = 0; c < 3; ++c) {
            t += w.dW[c] * (cpPos[c] - w.sW[c]);
            d2 += (Z[c] - w.dW[c]) * (Z[c] - w.dW[c]);
        }
        const bool sameDirection = std::sqrt(d2) <= 1e-6;
        directionFromConstruction(construction, drilling, directionNotNegative);

        dispatchT coord;
        dispatchT refPlane0 = createDrilling(drilling, partDocument, coord);
        if (!refPlane0) {
            notConstructable(partDocument, "Geometry engine", __func__, __LINE__);
            return false;
        }
        tieToEdge(coord, constructionEdge(construction));
        dispatchT refPlane = shiftedStartPlane(partDocument, coord, std::fabs(t),
                                               {sameDirection ? seCom::r8(std::numbers::pi) : seCom::i4(0), seCom::i4(0), seCom::i4(0)});
        createDrilling2(drilling, partDocument, refPlane);
        return true;
    });
}

// Called for each occurrence by forEachOccurrence with a drillingRayS record. Returns the
// occurrence when a face it meets along the ray, on the rim of the hole, lies at the expected
// distance from the insertion face; otherwise an empty dispatch. The picked and the placed
// occurrence are never returned, and an occurrence whose document is not a part throws.
dispatchT findByRay(void* rayRecord, dispatchT occurrence) {
    return logTracedCallT(kHolesSource, __func__, __LINE__, "findByRay( ray, occurrence )", 5000, [&]() -> dispatchT {
        const drillingRayS& ray = *static_cast<const drillingRayS*>(rayRecord);
        dispatchT document =
            needInterface(seCom::byName::getObject(occurrence, L"OccurrenceDocument"), SolidEdgePart::IID_PartDocument);
        dispatchT assembly = needInterface(
            seCom::getObject(seCom::getObject(document, did::document::Application), did::application::ActiveDocument),
            SolidEdgeAssembly::IID_AssemblyDocument);
        if (seCom::sameObject(occurrence, ray.pickedOccurrence) || seCom::sameObject(occurrence, ray.placedOccurrence))
            return {};
        // Only the body of model 1 is searched.
        dispatchT body = seCom::getObject(
            seCom::item(seCom::getObject(document, did::partDocument::Models), 1),
            did::model::Body);

        // The occurrence's placement in the assembly, inner first.
        dispatchT top = seCom::byName::getObject(occurrence, L"TopLevelDocument");
        std::vector<std::vector<double>> matrices;
        dispatchT current = occurrence;
        for (;;) {
            // Each round records the current occurrence's matrix, then climbs to its parent only
            // while that parent's document is the top-level document.
            dispatchT parent = getParentOcc(assembly, current);
            dispatchT occ = seCom::queryDispatch(current, SolidEdgeAssembly::IID_Occurrence);
            if (!occ) throw _com_error(E_POINTER);
            seCom::safeArrayOwnerS m;
            seCom::call(occ, did::occurrence::GetMatrix, {seCom::arrayRef(&m.array)});
            matrices.push_back(doublesOf(m.array));
            // Without the top-level document (its read failed) no parent is
            // known to lie inside it: the walk ends here.
            if (!parent || !top || !seCom::sameObject(seCom::byName::getObject(parent, L"OccurrenceDocument"), top)) {
                if (!parent || !seCom::queryDispatch(parent, SolidEdgeAssembly::IID_Occurrence))
                    HOLES_LOG(mzComStringC("OccurrencePtr currentOccI = currentOcc gave NULL result "));
                break;
            }
            current = parent;
        }
        double S[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Matrices are multiplied from the outermost (last collected) to the innermost; entries
        // with fewer than 16 values are skipped.
        for (size_t k = matrices.size(); k-- > 0;) {
            if (matrices[k].size() < 16) continue;
            double out[16];
            multMatrix4x4(S, matrices[k].data(), out);  // the new one on the left
            std::copy(out, out + 16, S);
        }
        double inverse[16];
        // The inverse carries assembly coordinates into the occurrence's part coordinates: the
        // origin with the translation, the direction without it.
        invertMatrix4x4(S, inverse);
        double O[3], D[3];
        for (int c = 0; c < 3; ++c) {
            O[c] = ray.origin[0] * inverse[c] + ray.origin[1] * inverse[4 + c] + ray.origin[2] * inverse[8 + c] + inverse[12 + c];
            D[c] = ray.direction[0] * inverse[c] + ray.direction[1] * inverse[4 + c] + ray.direction[2] * inverse[8 + c];
        }
        // The rim: across the ray as stored, by (0, 0, 1), else by (0, 1, 0).
        const double* d = ray.direction;
        double v[3] = {d[1], -d[0], 0};
        // Example: d = (0, 0, 1) first gives (0, 0, 0), below 0.7, so the fallback (-1, 0, 0) is
        // used and P lies one radius from O along -X.
        if (std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) < 0.7) v[0] = -d[2], v[1] = 0, v[2] = d[0];
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        double P[3];
        for (int c = 0; c < 3; ++c) P[c] = O[c] + (length > 0 ? v[c] / length : 0.0) * ray.radius;

        // Faces are asked along D from the rim point P, both in part coordinates.
        dispatchT faces = seCom::getObject(
            body, did::body::FacesAlongRay,
            {seCom::r8(P[0]), seCom::r8(P[1]), seCom::r8(P[2]), seCom::r8(D[0]), seCom::r8(D[1]), seCom::r8(D[2])});
        const long n = seCom::byName::count(faces);
        // Faces are 1-based; each is referenced through all assembly levels so MinimumDistance can
        // compare it with the insertion face.
        for (long i = 1; i <= n; ++i) {
            dispatchT face = seCom::byName::item(faces, i);
            dispatchT reference;
            createNestedReference(assembly, occurrence, face, reference);
            double distance = 0;
            // The points the call leaves go with their owners, also when it fails.
            seCom::safeArrayOwnerS a, b;
            seCom::call(assembly, did::assemblyDocument::MinimumDistance,
                        {seCom::disp(reference), seCom::disp(ray.insertionFaceReference), seCom::doubleRef(&distance),
                         seCom::arrayRef(&a.array), seCom::arrayRef(&b.array)});
            // A face within 0.001 of the expected distance marks this occurrence as the one to
            // drill.
            if (std::fabs(distance - ray.expectedDistance) < 0.001) return occurrence;
        }
        return {};
    });
}

// Returns false when there is no manager or no negative part, when the part to drill is write
// protected, when the first drilling fails, when the document is no assembly, when no ray radius
// is known, or when the second drilling fails. It returns true when the ray finds nothing, when
// the found part is write protected, after both drillings, and after an errorC, which is shown as
// a warning; only errorC is caught here.
bool ApplyDrillings(cadPlacementParameterC connectionPointNameParam, dispatchT insDoc, dispatchT cpOcc,
                    dispatchT pickedReference, dispatchT drillDocument, dispatchT pickedOccurrence,
                    cadPlacementC& placement, dispatchT assemblyDocument, bool directionNotNegative, dispatchT relation,
                    vectorC3d<double>& pickedPoint, dispatchT orientationOccurrence) {
    return logTracedCallT(kHolesSource, __func__, __LINE__,
                          "ApplyDrillings( connectionPointNameParam, insDoc, cpOcc, pickedReference, drillDocument, "
                          "pickedOccurrence, placement, assemblyDocument, directionNotNegative, relation, pickedPoint, "
                          "orientationOccurrence )",
                          5000, [&]() -> bool {
        mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
        bool negative = false;
        if (manager) manager->HasModelNegativeParts(negative);
        if (!negative) return false;
        try {
            if (isWriteProtected(drillDocument)) {
                HOLES_LOG(mzComStringC("Doc to drill is write protected"));
                mzComStringC text = TeskCadXchg::translateCadLibText(L"Das selektierte Bauteil ist schreibgesch\u00fctzt");
                seCom::put(manager->getApplication(), did::application::StatusBar,
                           seCom::bstr(text.toStdWString().c_str()));
                return false;
            }
            {
                _variant_t mode;
                // A part in synchronous mode (1) is switched to ordered (2) through late-bound
                // calls, then recomputed.
                if (seCom::byName::call(drillDocument, L"GetModelingMode", mode) &&
                    SUCCEEDED(VariantChangeType(&mode, &mode, 0, VT_I4)) && V_I4(&mode) == 1)
                    seCom::byName::put(drillDocument, L"ModelingMode", seCom::intArg(2));
                seCom::byName::call(drillDocument, L"Recompute");
            }

            dispatchT insFace;
            // The insertion face is the connection point's Z plane, looked up from the placement
            // parameters.
            getPlaneFromParams(insDoc, cpOcc, placement, connectionPointNameParam, mzComStringC("Z"), insFace);
            dispatchT insertionFaceReference;
            createNestedReference(assemblyDocument, cpOcc, insFace, insertionFaceReference);

            dispatchT construction =
                createInterpartConstruction(getReferenceOccurrence(pickedReference), insertionFaceReference, assemblyDocument);
            // When Add2 answered a list holding exactly one construction, that construction is
            // used instead of the list.
            if (dispatchT list = seCom::queryDispatch(construction, kConstructionListIid))
                if (seCom::toLong(seCom::get(list, did::constructionList::Count)) == 1)
                    construction = seCom::item(list, 1);

            TeskCadProxies::matrixC4x4<double> cpMatrix;
            // Identity (indices 0, 5, 10, 15) as a starting value before the connection point's
            // matrix is read.
            for (int i = 0; i < 4; ++i) cpMatrix.m[i * 5] = 1.0;
            getConnectionPointMatrix(placement, cpMatrix);
            double offset = 0.0;
            int memberIndex = -1;

            // The members' matrices are assembly data: the placed document
            // is read in Solid Edge lengths before the drilling is chosen.
            {
                m3dDocumentC placedDocument = manager->GetM3dDocument();
                m3dAsmC placed(placedDocument, 0);
                bringToSolidEdgeUnits(placedDocument, placed);
            }
            // A failed drilling deletes the construction it needed.
            if (!handleCPDrilling(manager, drillDocument, construction, cpMatrix, directionNotNegative, offset, memberIndex)) {
                seCom::byName::call(construction, L"Delete");
                return false;
            }
            updateAllIfAssembly(assemblyDocument);
            // The relation takes the drilling's offset, 0 unless handleCPDrilling shifted the
            // start plane.
            seCom::byName::put(relation, L"Offset", seCom::r8(offset));

            // The LinkAssemblyHoles option defaults to 1; only 0 breaks the construction's links
            // to the assembly.
            const int linkHoles = TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
                                      .getOption(mzComStringC("Interface"), mzComStringC("LinkAssemblyHoles"), mzComVariantC(1))
                                      .asString()
                                      .toInt();
            if (linkHoles == 0) seCom::byName::call(construction, L"BreakLinks");
            updateAllIfAssembly(assemblyDocument);

            // A non-assembly document stops here, after the first drilling was made.
            if (TeskCadWin::getDispatchType(assemblyDocument) != solidedge::documentTypeAssembly) return false;

            // The ray: the connection point's Z axis turned as the
            // orientation occurrence, from the picked point.
            dispatchT orientation = needInterface(orientationOccurrence, SolidEdgeAssembly::IID_Occurrence);
            double position[6] = {0, 0, 0, 0, 0, 0};
            // GetTransform answers position then three rotation angles in radians;
            // makeRotationMatrix is fed them in degrees.
            seCom::call(
                orientation, did::occurrence::GetTransform,
                {seCom::doubleRef(&position[0]), seCom::doubleRef(&position[1]), seCom::doubleRef(&position[2]),
                 seCom::doubleRef(&position[3]), seCom::doubleRef(&position[4]), seCom::doubleRef(&position[5])});
            double turn[16], rayMatrix[16];
            makeRotationMatrix(turn, position[3] * 180 / std::numbers::pi, position[4] * 180 / std::numbers::pi, position[5] * 180 / std::numbers::pi);
            // The translation is replaced by the picked point, so the ray starts there.
            turn[12] = pickedPoint.x, turn[13] = pickedPoint.y, turn[14] = pickedPoint.z;
            // Row 8 to 10 of rayMatrix is the turned Z axis, used as ray direction.
            multMatrix4x4(turn, cpMatrix.m, rayMatrix);  // the connection point frame first

            drillingRayS ray;
            {
                m3dDocumentC placedDocument = manager->GetM3dDocument();
                m3dAsmC placed(placedDocument, 0);
                bringToSolidEdgeUnits(placedDocument, placed);
                m3dMemberC member;
                m3dFeatDrillingC drilling;
                // The member skipped is the one the first drilling used; radius and expected
                // distance come from the next negative member, the distance being from its
                // drilling start to the connection point.
                if (dependentMember(placed, memberIndex, member, drilling) && drilling.isValid()) {
                    ray.radius = drilling.getDiameter() * 0.5;
                    drillingFrameS w = worldFrame(member, drilling);
                    double d2 = 0;
                    for (int c = 0; c < 3; ++c) d2 += (w.sW[c] - cpMatrix.m[12 + c]) * (w.sW[c] - cpMatrix.m[12 + c]);
                    ray.expectedDistance = std::sqrt(d2);
                }
            }
            // Without a usable dependent drilling no second part is searched.
            if (ray.radius == 0.0) return false;
            ray.origin[0] = pickedPoint.x, ray.origin[1] = pickedPoint.y, ray.origin[2] = pickedPoint.z;
            for (int c = 0; c < 3; ++c) ray.direction[c] = rayMatrix[8 + c];
            ray.pickedOccurrence = pickedOccurrence;
            ray.placedOccurrence = cpOcc;
            ray.insertionFaceReference = insertionFaceReference;

            dispatchT found;
            try {
                // Any exception during the search counts as no part found.
                found = forEachOccurrence(assemblyDocument, findByRay, &ray);
            } catch (...) {
                found = nullptr;
            }
            if (!found) return true;

            dispatchT foundDocument =
                needInterface(seCom::byName::getObject(found, L"OccurrenceDocument"), SolidEdgePart::IID_PartDocument);
            orderedModeling(foundDocument);
            // A write-protected dependent part is reported but the first drilling is kept and true
            // is returned.
            if (isWriteProtected(foundDocument)) {
                HOLES_LOG(mzComStringC("Dependent doc to drill is write protected"));
                setStatusText(manager->getApplication(), translateAddinString(L"Bohrungsteil ist schreibgesch\u00fctzt"));
                return true;
            }

            dispatchT parent = getParentOcc(assemblyDocument, found);
            dispatchT occurrenceReference;
            try {
                // When no occurrence reference can be made, the found occurrence itself is used
                // for the construction.
                createOccurrenceReference(assemblyDocument, parent, found, occurrenceReference);
            } catch (const _com_error&) {
                occurrenceReference = nullptr;
            }
            // A fresh insertion face reference is made for the second construction.
            createNestedReference(assemblyDocument, cpOcc, insFace, insertionFaceReference);
            construction = createInterpartConstruction(occurrenceReference ? occurrenceReference : found,
                                                       insertionFaceReference, assemblyDocument);

            dispatchT dependentDocument =
                needInterface(seCom::byName::getObject(found, L"OccurrenceDocument"), SolidEdgePart::IID_PartDocument);
            if (!handleDrilling(manager, dependentDocument, construction, cpMatrix, directionNotNegative, memberIndex)) return false;
            if (linkHoles == 0) seCom::byName::call(construction, L"BreakLinks");
            updateAllIfAssembly(assemblyDocument);
            return true;
        } catch (const errorC& error) {
            HOLES_LOG(error.text);
            TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevel(error.code), mzComStringC("ApplyDrillings"), error.text,
                                    TeskCadComm::getUserApplicationName(), kHolesSource, __func__, __LINE__);
            return true;
        }
    });
}

}  // namespace PlacementStrategies
