#include "m3dAsm.h"

#include "m3dBoundingBox.h"
#include "m3dMate.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaKeys.h"

namespace {

const char* const kAnnotationSets = "ANNOTATIONSETS";
const char* const kCosmeticSketch = "ANNOTATIONCOSSKETCH";

bool nodeHasKey(const metaTreePtrT& node, const mzComStringC& wanted) {
    return node && node.hasKey() && node.getKey() == wanted;
}

// The assembly's own records that its passes reach, looked up in one walk:
// the assembly's children are its members too, so every lookup walks them
// all. Each is the first child with its key; null when missing.
struct assemblyRecordsS {
    enum { mates, boundingBox, connections, annotationSets, geomReps, count };
    metaTreePtrT node[count];

    explicit assemblyRecordsS(const m3dAsmC& assembly) {
        if (const m3dPassKeysC* kept = m3dPassKeysHeld()) {
            using K = m3dPassKeyE;
            static const K passKeys[count] = {K::mates, K::boundingBox, K::connections, K::annotationSets, K::geomReps};
            metaTreePtrT first = assembly.getTreePtr() ? assembly.getTreePtr().getFirstChild() : metaTreePtrT();
            for (int i = 0; i < count; ++i) node[i] = m3dPassFindFrom(*kept, passKeys[i], first);
            return;
        }
        static const mzComStringC* const keys[count] = {
            &metaKeyKept(m3dMatesC::typeKey()), &metaKeyKept(m3dBoundingBoxC::typeKey()),
            &metaKeyKept(m3dConnectionsC::typeKey()), &metaKeyKept(metaKey(kAnnotationSets)),
            &metaKeyKept(mGeomRepresentationsC::typeKey())};
        metaTreeFirstChildrenWithKeys(assembly.getTreePtr(), keys, count, node);
    }
};

// The annotation sets are scaled and transformed set by set, through the
// classes registered for the sets' keys.
void scaleAnnotationSets(const assemblyRecordsS& records, double factor) {
    metaTreePtrT sets = records.node[assemblyRecordsS::annotationSets];
    if (sets) m3dGeomOpBaseC(sets, 0).scaleChildren(factor, mzComStringC());
}

void transformAnnotationSets(const assemblyRecordsS& records, const double matrix[16]) {
    metaTreePtrT sets = records.node[assemblyRecordsS::annotationSets];
    if (sets) m3dGeomOpBaseC(sets, 0).transformChildren(matrix, mzComStringC());
}

// op on the document of every member, in order. The passes edit inside the
// members' documents and never add or remove members of this assembly, so
// the members are walked as they were when the pass began.
template <class OpF>
void forEachMemberDocument(const m3dAsmC& assembly, OpF&& op) {
    metaNodeListT members = assembly.getMembers().snapshot();
    for (uint64_t i = 0; i < members.size(); ++i) {
        m3dMemberC member(members[i], 0);
        m3dDocumentC document = member.getDocument();
        op(member, document);
    }
}

}  // namespace

const mzComStringC& m3dAsmAttrC::typeKey() { return metaKeyOnce<"ASMATTR">(); }

int m3dAsmAttrC::getExcludeFromBom(int* found) {
    return getTypedProperty<metaObjIntC>(*static_cast<m3dBaseObjC*>(this), "EXCLFROMBOM", found);
}

const mzComStringC& m3dAsmDocPrefsC::typeKey() { return metaKeyOnce<"ASMPREFS">(); }

const mzComStringC& m3dAsmC::typeKey() { return metaKeyOnce<"ASSEMBLY">(); }

// The passes below look each of the assembly's own records up once: the
// assembly's children are its members too, so every lookup walks them all.
int m3dAsmC::scale(double factor) {
    // A factor of 1 edits nothing and so reaches no member: that scale
    // measures the nesting first, and answers as a pass that recursed would.
    return m3dRunPass(getTreePtr(), "m3dAsmC::scale", m3dPassEditsE::none, 0, [&](const m3dNestingGuardC& nesting) {
        if (factor == 1.0) return nesting.measureFirst() ? 1 : 0;
        m3dNestingTransactionC edits(nesting, true);
        // The records are looked up before the members are scaled, while the
        // members' nodes that the lookup reads are still at hand from the
        // nesting check; the members' scale edits inside the members only.
        assemblyRecordsS records(*this);
        getMembers().scale(factor);
        if (metaTreePtrT n = records.node[assemblyRecordsS::mates]) m3dMatesC(n, 0).scale(factor);
        if (metaTreePtrT n = records.node[assemblyRecordsS::boundingBox]) m3dBoundingBoxC(n, 0).scale(factor);
        if (metaTreePtrT n = records.node[assemblyRecordsS::connections]) m3dConnectionsC(n, 0).scale(factor);
        scaleAnnotationSets(records, factor);
        return 1;
    }).value;
}

int m3dAsmC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    // Only the placements of the members move, so no member's document is
    // entered: what can stop the pass is a chain of records (mates in mates,
    // sets in sets) below the assembly.
    return m3dRunPass(getTreePtr(), "m3dAsmC::transform", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        getMembers().transformPlacements(matrix);
        assemblyRecordsS records(*this);
        if (metaTreePtrT n = records.node[assemblyRecordsS::mates]) m3dMatesC(n, 0).transform(matrix);
        if (metaTreePtrT n = records.node[assemblyRecordsS::boundingBox]) m3dBoundingBoxC(n, 0).transform(matrix);
        if (metaTreePtrT n = records.node[assemblyRecordsS::connections]) m3dConnectionsC(n, 0).transform(matrix);
        transformAnnotationSets(records, matrix);
        return 1;
    }).value;
}

metaNodeListT m3dAsmC::getPartNodes() {
    return m3dRunPass(getTreePtr(), "m3dAsmC::getPartNodes", m3dPassEditsE::none, metaNodeListT(),
                      [&](const m3dNestingGuardC& nesting) {
        metaNodeListT nodes;
        forEachMemberDocument(*this, [&](const m3dMemberC&, m3dDocumentC& document) {
            nodes.append(document.getPartNodes());
        });
        return nodes;
    }).value;
}

metaNodeListT m3dAsmC::getDocumentNodes() {
    return m3dRunPass(getTreePtr(), "m3dAsmC::getDocumentNodes", m3dPassEditsE::none, metaNodeListT(),
                      [&](const m3dNestingGuardC& nesting) {
        metaNodeListT nodes;
        if (!getTreePtr()) return nodes;
        nodes.pushBack(getTreePtr());
        forEachMemberDocument(*this, [&](const m3dMemberC&, m3dDocumentC& document) {
            nodes.append(document.getDocumentNodes());
        });
        return nodes;
    }).value;
}

void m3dAsmC::getCosmeticSketches(const double matrix[16], metaObjectC& container) {
    m3dRunPass(getTreePtr(), "m3dAsmC::getCosmeticSketches", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (!matrix) return;
        const mzComStringC sketchKey = metaKey(kCosmeticSketch);
        forEachMemberDocument(*this, [&](m3dMemberC member, m3dDocumentC& document) {
            double m[16], inverse[16], frame[16];
            member.getMatrix(m);
            invertMatrix4x4(m, inverse);
            multMatrix4x4(inverse, matrix, frame);
            int before = container.countChildrenWithKey(sketchKey);
            document.getCosmeticSketches(frame, container);
            int after = container.countChildrenWithKey(sketchKey);
            for (int k = before; k < after; ++k) {
                mObjMatrix4x4C sketchMatrix(
                    metaObjectC(container.findChildNr(k, sketchKey), 0).getOrCreateChild(mObjMatrix4x4C::typeKey()), 0);
                double s[16], placed[16];
                sketchMatrix.getMatrix4x4(s, nullptr);
                multMatrix4x4(m, s, placed);
                sketchMatrix.setValues(placed, 16);
            }
        });
    });
}

void m3dAsmC::getAxes(const double matrix[16], featureAxisListT& axes, bool all) {
    m3dRunPass(getTreePtr(), "m3dAsmC::getAxes", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        // The accessors on the way make the children a record lacks.
        if (!matrix) return;
        const uint64_t start = axes.size();
        forEachMemberDocument(*this, [&](m3dMemberC member, m3dDocumentC& document) {
            double m[16], inverse[16], frame[16];
            member.getMatrix(m);
            invertMatrix4x4(m, inverse);
            multMatrix4x4(inverse, matrix, frame);
            uint64_t before = axes.size();
            document.getAxes(frame, axes, all);
            for (uint64_t k = before; k < axes.size(); ++k) {
                applyMatrix4x4(m, axes[k].startPoint, axes[k].startPoint);
                applyMatrix4x4(m, axes[k].endPoint, axes[k].endPoint);
            }
        });
        // A stopped pass adds no axes.
        if (!nesting.completed()) axes.resize(start);
    });
}

void m3dAsmC::setUnitBase(double unit, bool withDocuments) {
    m3dRunPass(getTreePtr(), "m3dAsmC::setUnitBase", m3dPassEditsE::keptKeys, [&](const m3dNestingGuardC& nesting) {
        if (unit == 0.0 || !getTreePtr()) return;
        m3dDocPrefsC prefs = getDocPrefs();
        applyUnitBaseChange(
            prefs, unit, [&](double f) { scaleOwnData(f, false); },
            [&] { giveUnitToGeomRepresentations(*this, unit, true); });
        if (!withDocuments) return;
        // The list holds every document below, those of the sub-assemblies
        // too. A sub-assembly is therefore converted without its documents: they
        // follow in the list, and visiting them from the sub-assembly again
        // (where they would find their unit converted) would make the pass
        // double with every level of nesting. The other documents keep their
        // tool documents.
        metaNodeListT documents = getDocumentNodes();
        if (!nesting.completed()) return;
        metaTreePtrT self = getTreePtr();
        for (uint64_t i = 0; i < documents.size(); ++i) {
            if (documents[i] == self) continue;
            m3dDocumentC(documents[i], 0).setUnitBase(unit, !isAssemblyNode(documents[i]));
        }
    });
}

void m3dAsmC::resolvePatterns(bool withSubDocuments) {
    m3dRunPass(getTreePtr(), "m3dAsmC::resolvePatterns", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!withSubDocuments) return;
        forEachMemberDocument(*this, [](const m3dMemberC&, m3dDocumentC& d) { d.resolvePatterns(true); });
    });
}

void m3dAsmC::copyBodySketches(bool withSubDocuments) {
    m3dRunPass(getTreePtr(), "m3dAsmC::copyBodySketches", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!withSubDocuments) return;
        forEachMemberDocument(*this, [](const m3dMemberC&, m3dDocumentC& d) { d.copyBodySketches(true); });
    });
}

void m3dAsmC::copySweepSketches(bool withSubDocuments) {
    m3dRunPass(getTreePtr(), "m3dAsmC::copySweepSketches", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!withSubDocuments) return;
        forEachMemberDocument(*this, [](const m3dMemberC&, m3dDocumentC& d) { d.copySweepSketches(true); });
    });
}

void m3dAsmC::buildTaperAlternates(bool withSubDocuments) {
    m3dRunPass(getTreePtr(), "m3dAsmC::buildTaperAlternates", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (!withSubDocuments) return;
        forEachMemberDocument(*this, [](const m3dMemberC&, m3dDocumentC& d) { d.buildTaperAlternates(true); });
    });
}

m3dDocAttrC m3dAsmC::getDocAttr() { return getAsmAttr(); }

m3dDocPrefsC m3dAsmC::getDocPrefs() { return getAsmPrefs(); }

m3dMembersC m3dAsmC::getMembers() const { return m3dMembersC(getTreePtr(), 0); }

m3dMatesC m3dAsmC::getMates() { return m3dMatesC(m3dGeomOpBaseC::getOrCreateChild(m3dMatesC::typeKey()), 0); }

m3dAsmAttrC m3dAsmC::getAsmAttr() {
    return m3dAsmAttrC(m3dGeomOpBaseC::getOrCreateChild(m3dAsmAttrC::typeKey()), 0);
}

m3dAsmDocPrefsC m3dAsmC::getAsmPrefs() {
    return m3dAsmDocPrefsC(m3dGeomOpBaseC::getOrCreateChild(m3dAsmDocPrefsC::typeKey()), 0);
}

void m3dAsmC::getDocNamePrefixes(blockArrayT<mzComStringC, 8>& out) {
    m3dAsmAttrC attr = getAsmAttr();
    metaObjListStrContainerC prefixes(attr.m3dBaseObjC::getOrCreateChild(metaKey("DOCNAMEPRE")), 0);
    prefixes.getStrings(out);
}

void m3dAsmC::scaleOwnData(double factor, bool withGeomReps) {
    if (factor == 1.0 || !getTreePtr()) return;
    // The records are looked up before any placement is edited, as in
    // scale: the placements' edits leave the assembly's children as they
    // are.
    assemblyRecordsS records(*this);
    metaNodeListT members = getMembers().snapshot();
    for (uint64_t i = 0; i < members.size(); ++i) m3dMemberC(members[i], 0).scalePlacement(factor);
    if (metaTreePtrT n = records.node[assemblyRecordsS::mates]) m3dMatesC(n, 0).scale(factor);
    if (metaTreePtrT n = records.node[assemblyRecordsS::connections]) m3dConnectionsC(n, 0).scale(factor);
    if (metaTreePtrT n = records.node[assemblyRecordsS::boundingBox]) m3dBoundingBoxC(n, 0).scale(factor);
    scaleAnnotationSets(records, factor);
    if (!withGeomReps) return;
    if (metaTreePtrT n = records.node[assemblyRecordsS::geomReps]) mGeomRepresentationsC(n, 0).scale(factor);
}

int m3dAsmC::removeNegativeMembers() {
    return m3dRunPass(getTreePtr(), "m3dAsmC::removeNegativeMembers", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        int removed = 0;
        // From the last member back; only the member at hand is ever removed, so
        // the ones before it stay where they were.
        metaNodeListT members = getMembers().snapshot();
        for (uint64_t i = members.size(); i-- > 0;) {
            m3dMemberC member(members[i], 0);
            if (member.hasAssembly()) {
                m3dDocumentC document = member.getDocument();
                if (isAssemblyNode(document.getTreePtr()))
                    removed += m3dAsmC(document.getTreePtr(), 0).removeNegativeMembers();
            }
            if (member.hasPart() && m3dPartC(member.m3dGeomOpBaseC::findChild(m3dPartC::typeKey()), 0).isNegative()) {
                metaTreeRelease(metaTreePtrT::detach(member.getTreePtr()));
                ++removed;
            }
        }
        return removed;
    }).value;
}

bool isAssemblyNode(const metaTreePtrT& node) { return nodeHasKey(node, m3dAsmC::typeKey()); }

bool isMemberNode(const metaTreePtrT& node) { return nodeHasKey(node, m3dMemberC::typeKey()); }

bool isConnPointNode(const metaTreePtrT& node) { return nodeHasKey(node, m3dConnPointC::typeKey()); }

const mzComStringC& m3dMemberC::typeKey() { return metaKeyOnce<"MEMBER">(); }

m3dAsmC m3dMemberC::getOwnerAssembly() const {
    return m3dAsmC(isValid() ? getTreePtr().getParent() : metaTreePtrT(), 0);
}

m3dMemberC m3dMembersC::getMember(int index) const { return getChild(index); }

int m3dMembersC::getMemberCount() const { return metaObjKeyContainerTemplateC<m3dMemberC>::getCount(); }

int m3dMembersC::indexOfMember(const metaObjectVirtualDataBaseC& member) const {
    if (!member.getTreePtr()) return -1;
    return metaObjKeyContainerC::indexOf(member.getTreePtr(), m3dMemberC::typeKey());
}

int m3dMembersC::transformPlacements(const double matrix[16]) {
    if (!matrix) return 0;
    metaNodeListT members = snapshot();
    for (uint64_t i = 0; i < members.size(); ++i) m3dMemberC(members[i], 0).transformPlacement(matrix);
    return 1;
}

m3dAsmC m3dMembersC::getAssembly() const { return m3dAsmC(getTreePtr(), 0); }

int m3dMembersC::scale(double factor) {
    return scaleChildren(factor, m3dPassKeyText(m3dPassKeyE::member)) ? 1 : 0;
}

const mzComStringC& m3dConnPointC::typeKey() { return metaKeyOnce<"CONNPOINT">(); }

mzComStringC m3dConnPointC::getName() const { return metaObjStrC(findChild(metaKey("NAME")), 0).get(nullptr); }

mObjMatrix4x4C m3dConnPointC::getMatrixList() { return mObjMatrix4x4C(getOrCreateChild(mObjMatrix4x4C::typeKey()), 0); }

void m3dConnPointC::getMatrix(double out[16]) { getMatrixList().getMatrix4x4(out, nullptr); }

int m3dConnPointC::scale(double factor) {
    if (!isValid()) return 1;
    double m[16];
    getMatrix(m);
    scaleMatrixTranslation(m, factor);
    getMatrixList().setValues(m, 16);
    return 1;
}

int m3dConnPointC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    double m[16], out[16];
    getMatrix(m);
    multMatrix4x4(matrix, m, out);
    if (matrixHandedness(out) < 0.0)
        for (int i = 4; i < 7; ++i) out[i] *= -1.0;
    getMatrixList().setValues(out, 16);
    return 1;
}

const mzComStringC& m3dConnectionsC::typeKey() { return metaKeyOnce<"CONNECT">(); }

m3dConnPointC m3dConnectionsC::findByName(const mzComStringC& name) const {
    int count = metaObjKeyContainerTemplateC<m3dConnPointC>::getCount();
    for (int i = 0; i < count; ++i) {
        m3dConnPointC point = getChild(i);
        if (point.getName() == name) return point;
    }
    return m3dConnPointC();
}

int m3dConnectionsC::scale(double factor) {
    return scaleChildren(factor, m3dConnPointC::typeKey()) ? 1 : 0;
}

int m3dConnectionsC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    return transformChildren(matrix, m3dConnPointC::typeKey()) ? 1 : 0;
}

bool computeMemberMatrix(const metaObjectVirtualDataBaseC& member, const metaObjectVirtualDataBaseC& assembly,
                         double out[16]) {
    identityMatrix4x4(out);
    metaTreePtrT current = member.getTreePtr();
    if (!isMemberNode(current)) return false;
    metaTreePtrT target = assembly.getTreePtr();
    for (;;) {
        double m[16], product[16];
        mObjMatrix4x4C(metaObjectC(current, 0).findChild(mObjMatrix4x4C::typeKey()), 0).getMatrix4x4(m, nullptr);
        multMatrix4x4(m, out, product);
        for (int i = 0; i < 16; ++i) out[i] = product[i];
        metaTreePtrT holder = current.getParent();
        if (!isAssemblyNode(holder)) return false;
        if (holder == target) return true;
        current = holder.getParent();
        if (!isMemberNode(current)) return false;
    }
}
