/*
 * Turns the mates of an assembly node into 3D relations in the built assembly document. The
 * handler first records every top-level occurrence's matrix and groups the mates by connection.
 * For each group, buildGroup resolves both occurrences from their member paths and collects plane
 * and axis references from each side's "<point>_SYS" coordinate system. It then clears ground
 * relations along the second path and adds planar, axial and angular relations. After each group,
 * and again after all groups, any occurrence whose matrix moved by more than 1e-5 in any entry
 * loses its relations, is put back and is grounded.
 */
#include "matesHandler.h"

#include <cmath>
#include <vector>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchg.h"
#include "gen3dContext.h"
#include "gen3dDocumentSave.h"
#include "m3dMate.h"
#include "mateValues.h"
#include "seErrors.h"
#include "seLog.h"
#include "seOccurrences.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;

// Dispatch type that marks an object that is already a reference through an occurrence;
// createOccurrenceReference compares objects against it to decide where its chain starts.
constexpr long kOccurrenceReferenceType = -1879909117;  // 0x8FF2DD03
constexpr double kPi = 3.14159265358979323846;
// Interface ids queried on relation objects: a relation answering the first is removed as a ground
// relation, and the second yields an occurrence's relations collection.
constexpr GUID kGroundRelationIid = {0x6D4CC840, 0x9B76, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};
constexpr GUID kRelationsIid = {0xE0046380, 0x54C4, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};

// An occurrence's 4x4 matrix as 16 doubles; entries 12 to 14 are the translation read from
// connection points.
typedef std::vector<double> matrixT;

// The returned array is resized to exactly 16 entries (padded with zeros), so the index loop in
// restoreWhenMoved and the 16-value copy in setOccMatrix stay in range.
matrixT occMatrix(IDispatch* occurrence) {
    seCom::doubleArrayC values;
    seCom::call(occurrence, did::occurrence::GetMatrix, {seCom::arrayRef(values.ref())});
    matrixT m = values.values();
    m.resize(16, 0.0);
    return m;
}

// Expects at least 16 values in m; the matrices passed here all come from occMatrix, which
// guarantees that length.
void setOccMatrix(IDispatch* occurrence, const matrixT& m) {
    seCom::doubleArrayC values(m.data(), 16);
    seCom::call(occurrence, did::occurrence::PutMatrix, {seCom::arrayRef(values.ref()), seCom::vbool(true)});
}

// Walks from Count down to 1, so deleting an item can only shift items that were already visited.
void deleteRelations(IDispatch* relations) {
    seCom::needObject(relations);
    for (long n = seCom::toLong(seCom::get(relations, did::relations3d::Count)); n >= 1; --n) {
        seCom::dispatchPtrT relation = seCom::item(relations, n);
        if (relation) seCom::byName::call(relation, L"Delete");
    }
}

// A moved occurrence: its relations go, it is put back and grounded.
bool restoreWhenMoved(IDispatch* document, IDispatch* relations, IDispatch* occurrence, const matrixT& before) {
    // The first entry differing by more than 1e-5 triggers the restore and returns true. For
    // example, before 0.0 and now 0.00002 counts as moved. When all 16 entries are within
    // tolerance, nothing is touched and the result is false.
    matrixT now = occMatrix(occurrence);
    for (int k = 0; k < 16; ++k) {
        if (std::fabs(now[size_t(k)] - before[size_t(k)]) <= 1e-5) continue;
        SE_LOG(5000, mzComStringC("Some mates are incorrect and will be erased"));
        // The occurrence's own relations are deleted first; then its saved matrix is written back
        // and a ground relation is added in the document's relations collection.
        deleteRelations(seCom::queryDispatch(seCom::getObject(occurrence, did::occurrence::Relations3d), kRelationsIid));
        setOccMatrix(occurrence, before);
        seCom::call(relations, did::relations3d::AddGround, {seCom::disp(occurrence)});
        TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelGeometry, mzComStringC("Geometry engine"),
                                             mzComStringC("Some constraints failed."),
                                             TeskCadComm::getUserApplicationName(), __FILE__, __func__, __LINE__);
        return true;
    }
    return false;
}

// Builds, for example, "Asm doesn´t have 3 Occurrences. Invalid mate path." from the document's
// name, n in base 10 and the caller's tail.
mzComStringC invalidPath(IDispatch* document, int n, const char* tail) {
    return mzComStringC::fromBstr(seCom::toText(seCom::get(document, did::document::Name))) + mzComStringC(L" doesn\u00b4t have ") +
           mzComStringC::number(n, 10) + tail;
}

// Exact name match among the coordinate systems of the occurrence's part document. The search runs
// from last to first, so a repeated name finds the highest-numbered system; null when none
// matches.
seCom::dispatchPtrT findSysCoordinateSystem(IDispatch* occurrence, const mzComStringC& name) {
    seCom::dispatchPtrT part =
        seCom::queryDispatch(seCom::getObject(occurrence, did::occurrence::PartDocument), SolidEdgePart::IID_PartDocument);
    seCom::needObject(part.GetInterfacePtr());
    seCom::dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
    seCom::needObject(systems.GetInterfacePtr());
    _bstr_t wanted = name.toBstr();
    for (long i = seCom::toLong(seCom::get(systems, did::coordinateSystems::Count)); i >= 1; --i) {
        seCom::dispatchPtrT system = seCom::item(systems, i);
        if (system && seCom::toText(seCom::get(system, did::coordinateSystem::Name)) == wanted) return system;
    }
    return nullptr;
}

// Leaves out untouched when no system has the name. Otherwise, the system's Plane or Axis member
// at index is wrapped as a reference in the top document through the occurrence.
void sysReference(IDispatch* top, IDispatch* occurrence, const mzComStringC& name, DISPID member, long index,
                  seCom::dispatchPtrT& out) {
    seCom::dispatchPtrT system = findSysCoordinateSystem(occurrence, name);
    if (!system) return;
    seCom::dispatchPtrT geometry = seCom::getObject(system, member, {seCom::i4(index)});
    out = seCom::callObject(top, did::assemblyDocument::CreateReference3d, {seCom::disp(occurrence), seCom::disp(geometry)});
}

// The references of one side of a mate: planes 4, 6, 5 and axis 3.
struct sideS {
    // The occurrence resolved from the side's member path.
    seCom::dispatchPtrT occurrence;
    // References to the coordinate system's planes 4, 6, 5 and axis 3, as filled by collectSide.
    seCom::dispatchPtrT plane4, plane6, plane5, axis3;
    // True when the occurrence's parent document is not the top document; its references must then
    // be rebuilt level by level.
    bool nested = false;
    // The occurrence's matrix captured before any relation of the group is added.
    matrixT before;
};

// Only nested sides with a reference are rebuilt. The object behind the reference is resolved and
// a new chain is built from the occurrence outward, replacing the reference in place.
void rebuild(IDispatch* top, sideS& side, seCom::dispatchPtrT& reference) {
    if (!side.nested || !reference) return;
    seCom::dispatchPtrT object = resolveReferenceObject(reference);
    seCom::dispatchPtrT rebuilt;
    createOccurrenceReference(top, side.occurrence, object, rebuilt);
    reference = rebuilt;
}

// True when any mate in the group is SWIVEL or TILT with an offset above 1e-4 in magnitude;
// buildGroup then adds no relation for the group. An offset of 0.00005 does not count.
bool hasTiltOrSwivel(m3dMateListT& group) {
    for (uint64_t i = 0; i < group.size(); ++i) {
        m3dMateTransZC mate(group[i].getTreePtr(), 0);
        if ((mate.keyEquals(mzComStringC("SWIVEL")) || mate.keyEquals(mzComStringC("TILT"))) &&
            std::fabs(getMateOffset(mate)) > 1e-4)
            return true;
    }
    return false;
}

// The numbers a mate hands to its relation, its range's with them when it
// is ranged: not finite, the build fails naming the mate by its key and
// its connection points.
void checkMateNumbers(m3dMateTransZC& mate, std::vector<double> values, const mzComStringC& f, const mzComStringC& t) {
    // values is taken by copy, so appending the range bounds leaves the caller's list unchanged.
    // The failure text reads "<key> <from><->< to>".
    if (isMateRangeFree(mate)) {
        values.push_back(mate.getMinValue());
        values.push_back(mate.getMaxValue());
    }
    checkFiniteNumbers(values.data(), values.size(), metaObjectC(mate.getTreePtr(), 0).getKey() + " " + f + "<->" + t);
}

void buildTransZ(IDispatch* top, IDispatch* relations, m3dMateTransZC& mate, sideS& a, sideS& b,
                 m3dConnPointC& from, m3dConnPointC& to) {
    // A planar relation between both plane4 references. Orientation 1 passes true as the third
    // argument, and the two connection points' translations (matrix entries 12 to 14) are passed
    // as points.
    double v = getMateOffset(mate);
    int o = mate.getOrientation();
    double fm[16], tm[16];
    from.getMatrix(fm);
    to.getMatrix(tm);
    checkMateNumbers(mate, {v, fm[12], fm[13], fm[14], tm[12], tm[13], tm[14]}, from.getName(), to.getName());
    seCom::doubleArrayC fromPoint{fm[12], fm[13], fm[14]};
    seCom::doubleArrayC toPoint{tm[12], tm[13], tm[14]};
    rebuild(top, a, a.plane4);
    rebuild(top, b, b.plane4);
    seCom::dispatchPtrT planar =
        seCom::callObject(relations, did::relations3d::AddPlanar,
                          {seCom::disp(a.plane4), seCom::disp(b.plane4), seCom::vbool(o == 1),
                           seCom::arrayRef(fromPoint.ref()), seCom::arrayRef(toPoint.ref())});
    // A null relation skips the offset, but the needObject calls below still guard the free and
    // ranged settings.
    if (planar) seCom::put(planar, did::relation3d::Offset, seCom::r8(v));
    if (mate.hasFreeValue()) {
        seCom::needObject(planar.GetInterfacePtr());
        seCom::put(planar, did::relation3d::FixedOffset, seCom::vbool(false));
    }
    if (isMateRangeFree(mate)) {
        seCom::needObject(planar.GetInterfacePtr());
        seCom::put(planar, did::planarRelation3d::RangedOffset, seCom::vbool(true));
        seCom::put(planar, did::planarRelation3d::MinimumOffset, seCom::r8(mate.getMinValue()));
        seCom::put(planar, did::planarRelation3d::MaximumOffset, seCom::r8(mate.getMaxValue()));
        // With a range and a non-zero offset, b's occurrence goes back to its pre-group matrix.
        // For example, offset 5 with range 0 to 10 leaves b where it was.
        if (std::fabs(v) > 1e-6) setOccMatrix(b.occurrence, b.before);
    }
}

void buildRotateZ(IDispatch* top, IDispatch* relations, m3dMateTransZC& mate, sideS& a, sideS& b,
                  const mzComStringC& f, const mzComStringC& t) {
    // The axes are rebuilt before the orientation check, so orientation 0 throws code 50 only
    // after rebuilding and before any relation is added.
    rebuild(top, a, a.axis3);
    rebuild(top, b, b.axis3);
    int o = mate.getOrientation();
    if (o == 0) throw errorC(mzComStringC("Mate error orientation is 0: ") + f + "<->" + t, 50);
    seCom::dispatchPtrT axial =
        seCom::callObject(relations, did::relations3d::AddAxial, {seCom::disp(a.axis3), seCom::disp(b.axis3), seCom::vbool(false)});
    bool ranged = isMateRangeFree(mate);
    // A free mate without a range gets only the axial relation with rotation unlocked; no angle is
    // checked or set.
    if (mate.hasFreeValue() && !ranged) {
        seCom::needObject(axial.GetInterfacePtr());
        seCom::put(axial, did::axialRelation3d::FixedRotate, seCom::vbool(false));
        return;
    }
    double angle = getMateOffset(mate);
    checkMateNumbers(mate, {angle, mate.getValue()}, f, t);
    rebuild(top, a, a.plane6);
    rebuild(top, b, b.plane6);
    seCom::dispatchPtrT angular;
    // Degrees become radians here, for example 90 to about 1.5708. The ranged angle uses planes 5
    // and 4 with the raw offset, and the bounds are converted the same way.
    if (ranged) {
        angular = seCom::callObject(relations, did::relations3d::AddAngular,
                                    {seCom::disp(a.plane5), seCom::disp(b.plane5), seCom::vbool(false), seCom::vbool(true),
                                     seCom::disp(a.plane4), seCom::disp(b.plane4), seCom::r8(angle * kPi / 180),
                                     seCom::vbool(false), seCom::vbool(false), seCom::vbool(false)});
        seCom::needObject(angular.GetInterfacePtr());
        seCom::put(angular, did::angularRelation3d::RangedAngle, seCom::vbool(true));
        seCom::put(angular, did::angularRelation3d::MinimumAngle, seCom::r8(mate.getMinValue() * kPi / 180));
        seCom::put(angular, did::angularRelation3d::MaximumAngle, seCom::r8(mate.getMaxValue() * kPi / 180));
        if (std::fabs(angle) > 1e-6) setOccMatrix(b.occurrence, b.before);
    } else {
        // Unranged: the angle is adjusted for orientation (orientation 1 turns 30 into 210) and
        // related through plane 6 and axis 3.
        angle = adjustMateAngle(angle, o);
        angular = seCom::callObject(relations, did::relations3d::AddAngular,
                                    {seCom::disp(a.plane6), seCom::disp(b.plane6), seCom::vbool(false), seCom::vbool(false),
                                     seCom::disp(a.axis3), seCom::disp(b.axis3), seCom::r8(angle * kPi / 180),
                                     seCom::vbool(true), seCom::vbool(true), seCom::vbool(true)});
    }
    // Orientation 2 with a non-zero angle overwrites Angle with the negated mate value (getValue,
    // not the offset). For example, value 45 gives about -0.785.
    if (o == 2 && std::fabs(angle) > 1e-6) {
        seCom::needObject(angular.GetInterfacePtr());
        seCom::put(angular, did::angularRelation3d::Angle, seCom::r8(-mate.getValue() * kPi / 180));
    }
}

bool collectSide(IDispatch* top, sideS& side, const mzComStringC& system) {
    // Plane 5 is optional because only the ranged rotation uses it. The side counts as complete
    // when plane 4, plane 6 and axis 3 are all found.
    sysReference(top, side.occurrence, system, did::coordinateSystem::Plane, 4, side.plane4);
    if (!side.plane4) sysReference(top, side.occurrence, system, did::coordinateSystem::Plane, 4, side.plane4);
    sysReference(top, side.occurrence, system, did::coordinateSystem::Plane, 6, side.plane6);
    sysReference(top, side.occurrence, system, did::coordinateSystem::Plane, 5, side.plane5);
    sysReference(top, side.occurrence, system, did::coordinateSystem::Axis, 3, side.axis3);
    return side.plane4 && side.plane6 && side.axis3;
}

// Every mate in the group shares the first mate's connection points and member paths. The group is
// skipped silently when an occurrence or a required reference is missing, or when tilt or swivel
// is present.
void buildGroup(metaReaderC& reader, IDispatch* document, m3dMateListT& group) {
    m3dMateC first = group[0];
    reader.checkLocation(first.getTreePtr());
    m3dConnPointC from, to;
    first.getConnPoints(from, to);
    mzComStringC f = from.getName(), t = to.getName();
    mzComStringC text0, text1;
    first.getMateMembers().getReferences(text0, text1);
    memberPathC path0(text0), path1(text1);
    SE_LOG(5000, mzComStringC("mate '") + path0.getText() + "' -> '" + path1.getText() + "'");
    sideS a, b;
    a.occurrence = getOccFromPath(document, path0);
    b.occurrence = getOccFromPath(document, path1);
    if (!a.occurrence || !b.occurrence) return;
    if (!collectSide(document, a, f + "_SYS") || !collectSide(document, b, t + "_SYS")) return;
    // Matrices are captured before any relation is added, so restoreWhenMoved compares against the
    // placement from before this group.
    a.before = occMatrix(a.occurrence);
    b.before = occMatrix(b.occurrence);
    a.nested = !seCom::sameObject(getParentOccDocument(a.occurrence), document);
    b.nested = !seCom::sameObject(getParentOccDocument(b.occurrence), document);
    if (hasTiltOrSwivel(group)) return;
    logTracedFrameT(__FILE__, __func__, __LINE__, "start mating code", 5000, [&]() {
        // getOccFromPath consumed path1 through splitNameAndNumber, so it is reset before being
        // walked again. Ground relations are cleared only along b's path, not a's.
        path1.reset();
        removeGroundMates(document, path1);
        seCom::dispatchPtrT relations = seCom::getObject(document, did::assemblyDocument::Relations3d);
        seCom::needObject(relations.GetInterfacePtr());
        for (uint64_t i = 0; i < group.size(); ++i) {
            m3dMateTransZC mate(group[i].getTreePtr(), 0);
            // Mates whose key is neither TRANS_Z nor ROTATE_Z type add nothing.
            if (mate.keyEquals(m3dMateTransZC::typeKey()))
                buildTransZ(document, relations, mate, a, b, from, to);
            else if (mate.keyEquals(m3dMateRotateZC::typeKey()))
                buildRotateZ(document, relations, mate, a, b, f, t);
        }
        restoreWhenMoved(document, relations, a.occurrence, a.before);
        restoreWhenMoved(document, relations, b.occurrence, b.before);
    });
}

}  // namespace

// Orientation 1 turns the angle by 180: 30 becomes 210, 270 becomes 90, and exactly 180 becomes
// 360. Any other orientation returns the angle unchanged.
double adjustMateAngle(double angle, int orientation) {
    if (orientation != 1) return angle;
    return angle > 180 ? angle - 180 : angle + 180;
}

namespace {

// The occurrence number n of the document, for a walk along a member path;
// a number past the document's occurrences fails the path with the
// walk's message (error 50).
seCom::dispatchPtrT pathOccurrence(IDispatch* document, int n, const char* tooFew) {
    seCom::needObject(document);
    seCom::dispatchPtrT occurrences = seCom::getObject(document, did::assemblyDocument::Occurrences);
    seCom::needObject(occurrences.GetInterfacePtr());
    // A number equal to Count is still valid; only a number greater than Count throws.
    if (seCom::toLong(seCom::get(occurrences, did::occurrences::Count)) < n) {
        mzComStringC message = invalidPath(document, n, tooFew);
        SE_LOG(5000, message);
        throw errorC(message, 50);
    }
    return seCom::item(occurrences, n);
}

}  // namespace

// Both walks follow a member path from the catalog one sub-assembly per
// level, as a loop: the path may name more levels than any stack holds.
seCom::dispatchPtrT getOccFromPath(IDispatch* document, memberPathC& path) {
    seCom::dispatchPtrT held;  // keeps the sub-assembly's document of the level alive
    for (;;) {
        int n = splitNameAndNumber(path);
        // A missing or non-positive number ends the walk with null.
        if (n < 1) return nullptr;
        seCom::dispatchPtrT occurrence = pathOccurrence(document, n, " Occurrences. Invalid mate path.");
        // Nothing left of the path means this level's occurrence is the one the path selects.
        if (path.work.length() == 0) return occurrence;
        // More levels remain, but the occurrence is no sub-assembly, so the path cannot continue.
        if (!seCom::toBool(seCom::get(occurrence, did::occurrence::Subassembly))) return nullptr;
        held = seCom::queryDispatch(seCom::getObject(occurrence, did::occurrence::OccurrenceDocument),
                                    SolidEdgeAssembly::IID_AssemblyDocument);
        document = held.GetInterfacePtr();
    }
}

void removeGroundMates(IDispatch* document, memberPathC& path) {
    // The whole path is followed before a relation goes: a number past the
    // occurrences of its level fails the path with every level as it was.
    // Each level keeps the document its occurrence was read from.
    struct levelS {
        seCom::dispatchPtrT document, occurrence;
    };
    std::vector<levelS> levels;
    seCom::dispatchPtrT held;
    for (;;) {
        int n = splitNameAndNumber(path);
        if (n < 1) break;
        // Throws before any removal, because removals happen only in the loop below.
        seCom::dispatchPtrT occurrence = pathOccurrence(document, n, " occurrences. Invalid mate path.");
        levels.push_back({held, occurrence});
        // The last level kept is either a non-sub-assembly occurrence or the one whose number
        // ended the path.
        if (!seCom::toBool(seCom::get(occurrence, did::occurrence::Subassembly))) break;
        held = seCom::getObject(occurrence, did::occurrence::OccurrenceDocument);
        document = held.GetInterfacePtr();
    }
    // Ground relations are removed from every collected occurrence, each collection walked from
    // Count down.
    for (const levelS& level : levels) {
        seCom::dispatchPtrT relations =
            seCom::queryDispatch(seCom::getObject(level.occurrence, did::occurrence::Relations3d), kRelationsIid);
        seCom::needObject(relations.GetInterfacePtr());
        for (long m = seCom::toLong(seCom::get(relations, did::relations3d::Count)); m >= 1; --m) {
            seCom::dispatchPtrT relation = seCom::item(relations, m);
            if (relation && seCom::queryDispatch(relation, kGroundRelationIid))
                seCom::call(relation, did::groundRelation3d::Remove);
        }
    }
}

void createOccurrenceReference(IDispatch* topDocument, IDispatch* occurrence, IDispatch* object,
                               seCom::dispatchPtrT& out) {
    seCom::dispatchPtrT current, d, o(occurrence);
    auto createIn = [](IDispatch* in, IDispatch* occ, IDispatch* target) {
        return seCom::byName::callObject(in, L"CreateReference", {seCom::disp(occ), seCom::disp(target)});
    };
    // An object that is already an occurrence reference is returned unchanged when the occurrence
    // is the top document itself; otherwise wrapping starts from it.
    if (TeskCadWin::getDispatchType(object) == kOccurrenceReferenceType) {
        if (seCom::sameObject(occurrence, topDocument)) {
            out = object;
            return;
        }
        current = object;
    } else {
        // Otherwise the first reference is made in the occurrence's parent document, and o moves
        // one level outward.
        d = getParentOccDocument(o);
        current = createIn(d, o, object);
        o = getParentOcc(seCom::dispatchPtrT(topDocument), o);
    }
    // Each pass wraps the current reference in the next outer document through o. The loop ends at
    // the top document or when no parent occurrence exists.
    while (!seCom::sameObject(d, topDocument)) {
        seCom::dispatchPtrT p = getParentOcc(seCom::dispatchPtrT(topDocument), o);
        d = seCom::sameObject(p, topDocument) ? seCom::dispatchPtrT(topDocument)
                                       : seCom::getObject(p, did::occurrence::OccurrenceDocument);
        current = createIn(d, o, current);
        o = p;
        if (!p) break;
    }
    // The final chain is returned through its Reference interface.
    out = seCom::queryDispatch(current, SolidEdgeFramework::IID_Reference);
}

meta3dComMatesC::meta3dComMatesC() : myMetaComC(m3dMatesC::typeKey()) {}

void meta3dComMatesC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        m3dMatesC mates(node ? node.getParent() : metaTreePtrT(), 0);
        if (!mates.getTreePtr()) return;
        // Only the assembly handler runs its own MATES node, with its build
        // context: anywhere else the node stands outside an assembly.
        auto* context = static_cast<gen3dAsmC*>(data);
        metaTreePtrT assemblyNode = mates.getAssembly().getTreePtr();
        if (!context || !isAssemblyNode(assemblyNode) || context->assembly.getTreePtr() != assemblyNode)
            throw errorC(mzComStringC("node outside an assembly: ") + key);
        mDocumentCreationOptionsC opts = mates.getAssembly().getCreationOptions();
        bool numeric = false;
        int use = creationOptionText(opts, "useAsmMates").toInt(&numeric);
        if (!numeric || use == 0) return;
        logTracedFrameT(__FILE__, __func__, __LINE__, "create mates", 5000, [&]() {
            IDispatch* document = context->document.GetInterfacePtr();
            seCom::needObject(document);
            seCom::dispatchPtrT occurrences = seCom::getObject(document, did::assemblyDocument::Occurrences);
            // Holds every top-level occurrence's matrix by index, taken before any group is built.
            // Count is re-read on each pass.
            std::vector<matrixT> placed;
            for (long i = 1;; ++i) {
                seCom::needObject(occurrences.GetInterfacePtr());
                if (i > seCom::toLong(seCom::get(occurrences, did::occurrences::Count))) break;
                placed.push_back(occMatrix(seCom::item(occurrences, i)));
            }
            m3dMateGroupListT groups = mates.groupByConnection();
            for (uint64_t g = 0; g < groups.size(); ++g)
                if (groups[g].size() > 0) buildGroup(reader, document, groups[g]);
            seCom::dispatchPtrT relations = seCom::getObject(document, did::assemblyDocument::Relations3d);
            // Checks occurrences up to the smaller of the current Count and the number recorded.
            // For example, with 3 recorded and 4 present, the loop stops at 4.
            for (long u = 1;; ++u) {
                seCom::needObject(occurrences.GetInterfacePtr());
                if (u > seCom::toLong(seCom::get(occurrences, did::occurrences::Count))) break;
                if (size_t(u) > placed.size()) break;
                restoreWhenMoved(document, relations, seCom::item(occurrences, u), placed[size_t(u - 1)]);
            }
        });
    });
}
