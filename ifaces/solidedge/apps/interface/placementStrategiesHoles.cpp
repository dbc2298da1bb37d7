#include "placementStrategiesHoles.h"

#include <cmath>

#include "m3dAsm.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "seByName.h"
#include "seOccurrences.h"
#include "seplacementmanager.h"

namespace PlacementStrategies {

namespace {

constexpr DISPID kReferenceParent = 7;
constexpr DISPID kOccurrenceDocument = 38;
constexpr DISPID kCreateReference = 1071;
// A connection point exactly at the drilling's start or depth matches,
// also after the unit change rounded the values.
constexpr double kDepthTolerance = 1e-9;

struct drillingFrameS {
    double dW[3];
    double sW[3];
};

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
    if (!member.hasPart()) return false;
    m3dPartC part = member.getPart();
    if (!part.isNegative()) return false;
    part.setUnitBase(1000.0, true);
    drilling = m3dFeatDrillingC(part.getPartItems().getItemByKey("DRILLING"), 0);
    return true;
}

}  // namespace

dispatchT getReferenceOccurrence(IDispatch* reference) { return seCom::getObject(reference, kReferenceParent); }

void createNestedReference(IDispatch* assembly, IDispatch* occurrence, IDispatch* object, dispatchT& reference) {
    seCom::needObject(assembly);
    dispatchT current(object), occ(occurrence);
    while (occ) {
        // The document that holds the occurrence: a sub-assembly's, or the
        // top assembly.
        dispatchT parent = getParentOcc(dispatchT(assembly), occ);
        dispatchT holder = parent && !seByName::sameObject(parent, assembly) ? seCom::getObject(parent, kOccurrenceDocument)
                                                                   : dispatchT(assembly);
        seCom::needObject(holder.GetInterfacePtr());
        current = seCom::callObject(holder, kCreateReference, {seCom::disp(occ), seCom::disp(current)});
        if (!current || seByName::sameObject(holder, assembly)) break;
        occ = parent;
    }
    reference = current;
}

cpDrillingChoiceS chooseConnectionPointDrilling(m3dAsmC& placed, const double cpMatrix[16], bool directionNotNegative,
                                                int memberIndex) {
    cpDrillingChoiceS out;
    out.memberIndex = memberIndex;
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
        for (int c = 0; c < 3; ++c) t += f.dW[c] * (cpPos[c] - f.sW[c]);
        if (t < -kDepthTolerance || t > drilling.getDepth() + kDepthTolerance) continue;
        double d = std::sqrt((Z[0] - f.dW[0]) * (Z[0] - f.dW[0]) + (Z[1] - f.dW[1]) * (Z[1] - f.dW[1]) +
                             (Z[2] - f.dW[2]) * (Z[2] - f.dW[2]));
        bool same = d <= 1e-6;
        out.t = t;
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

void bringToSolidEdgeUnits(m3dDocumentC& placedDocument, m3dAsmC& placed) {
    placedDocument.setUnitBase(1000.0, true);
    placed.setUnitBase(1000.0, true);
}

bool ApplyDrillings(cadPlacementParameterC connectionPointNameParam, dispatchT insDoc, dispatchT cpOcc,
                    dispatchT pickedReference, dispatchT drillDocument, dispatchT pickedOccurrence,
                    cadPlacementC& placement, dispatchT assemblyDocument, bool directionNotNegative, dispatchT relation,
                    vectorC3d<double>& pickedPoint, dispatchT orientationOccurrence) {
    mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
    bool negative = false;
    if (manager) manager->HasModelNegativeParts(negative);
    if (!negative) return false;
    (void)connectionPointNameParam, (void)insDoc, (void)cpOcc, (void)pickedReference, (void)drillDocument;
    (void)pickedOccurrence, (void)placement, (void)assemblyDocument, (void)directionNotNegative, (void)relation;
    (void)pickedPoint, (void)orientationOccurrence;
    return false;
}

}  // namespace PlacementStrategies
