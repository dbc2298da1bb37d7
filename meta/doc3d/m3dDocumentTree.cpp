// The document-tree operations of the 3D document interface and the
// placement operations of a document holder.
#include "m3dAsm.h"
#include "m3dBoundingBox.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

// The held document, found among the holder's children from first on
// through the kept pass keys, scaled through the class of its key: the key
// is known from the lookup and not read again, and the class was looked up
// once for the pass.
void scaleKeptDocument(const m3dPassKeysC& kept, metaTreePtrT first, double factor) {
    m3dPassKeyE kind = m3dPassKeyE::part;
    metaTreePtrT document = m3dPassFindFrom(kept, kind, first);
    if (!document) document = m3dPassFindFrom(kept, kind = m3dPassKeyE::assembly, first);
    if (!document) return;
    m3dGeomOpBaseC* prototype = m3dPassPrototype(kept, kind);
    if (!prototype) return;
    metaPrototypeGuardT<m3dGeomOpBaseC> guard(prototype, document);
    guard.activate();
    prototype->scale(factor);
}

// The held document scaled through the class of its key.
void scaleDocument(const m3dDocumentContainerC& holder, double factor) {
    const m3dPassKeysC* kept = m3dPassKeysHeld();
    if (!kept) {
        holder.getDocument().scale(factor);
        return;
    }
    metaTreePtrT first = holder.getTreePtr() ? holder.getTreePtr().getFirstChild() : metaTreePtrT();
    scaleKeptDocument(*kept, first, factor);
}

// Scales the translation of a placement list; between() runs after the
// list is read and before it is written. A placement of 16 numbers is
// rewritten on the nodes it was read from, so that a journal open on the
// thread notes the numbers just read instead of reading each node again;
// any other placement list is read as the matrix reader reads it and
// written back whole.
template <class BetweenF>
void scalePlacementList(mObjMatrix4x4C& list, double factor, BetweenF&& between) {
    double m[16], old[16];
    metaTreePtrT nodes[16];
    if (list.readNumbers(nodes, old, 16)) {
        between();
        for (int i = 0; i < 16; ++i) m[i] = old[i];
        scaleMatrixTranslation(m, factor);
        list.writeNumbers(nodes, old, m, 16);
        return;
    }
    list.getMatrix4x4(m, nullptr);
    between();
    scaleMatrixTranslation(m, factor);
    list.setValues(m, 16);
}

// The holder's placement list found through the kept pass keys; null when
// the keys are not kept or the holder has none (nothing is created).
metaTreePtrT keptMatrixList(const m3dDocumentContainerC& holder) {
    const m3dPassKeysC* kept = m3dPassKeysHeld();
    metaTreePtrT first = kept && holder.getTreePtr() ? holder.getTreePtr().getFirstChild() : metaTreePtrT();
    return first ? m3dPassFindFrom(*kept, m3dPassKeyE::matrix, first) : metaTreePtrT();
}

}  // namespace

double m3dDocPrefsC::getDesignUnitBase(int* found) {
    return getTypedProperty<metaObjDoubleC>(*this, "DESIGNUNITBASE", found);
}

int m3dDocumentC::getDocNr() { return getTypedProperty<metaObjIntC>(*static_cast<m3dGeomOpBaseC*>(this), "DOCNR"); }

void m3dDocumentC::setDocNr(int number) {
    setTypedProperty<metaObjIntC>(*static_cast<m3dGeomOpBaseC*>(this), "DOCNR", number);
}

m3dConnectionsC m3dDocumentC::getConnections() {
    return m3dConnectionsC(m3dGeomOpBaseC::getOrCreateChild(m3dConnectionsC::typeKey()), 0);
}

m3dBoundingBoxC m3dDocumentC::getBoundingBox() {
    return m3dBoundingBoxC(m3dGeomOpBaseC::getOrCreateChild(m3dBoundingBoxC::typeKey()), 0);
}

mGeomRepresentationsC m3dDocumentC::getGeomRepresentations() {
    return mGeomRepresentationsC(m3dGeomOpBaseC::getOrCreateChild(mGeomRepresentationsC::typeKey()), 0);
}

bool m3dDocumentC::hasAnnotationSets() const { return m3dGeomOpBaseC::hasChild(metaKey("ANNOTATIONSETS")); }
bool m3dDocumentC::hasConnections() const { return m3dGeomOpBaseC::hasChild(m3dConnectionsC::typeKey()); }
bool m3dDocumentC::hasBoundingBox() const { return m3dGeomOpBaseC::hasChild(m3dBoundingBoxC::typeKey()); }
bool m3dDocumentC::hasGeomRepresentations() const {
    return m3dGeomOpBaseC::hasChild(mGeomRepresentationsC::typeKey());
}

// Both act on the list of documents only when its walk completed: they run
// as passes, and the walk's stop is theirs.
metaTreePtrT m3dDocumentC::findDocumentByNumber(int number) {
    return m3dRunPass(getTreePtr(), "m3dDocumentC::findDocumentByNumber", m3dPassEditsE::none, metaTreePtrT(),
                      [&](const m3dNestingGuardC& pass) {
        metaNodeListT documents = getDocumentNodes();
        for (uint64_t i = 0; i < documents.size() && pass.completed(); ++i) {
            metaObjIntC nr(metaObjectC(documents[i], 0).findChild(metaKey("DOCNR")), 0);
            if (nr.get(nullptr) == number) return documents[i];
        }
        return metaTreePtrT();
    }).value;
}

int m3dDocumentC::renumberDocuments(int start) {
    return m3dRunPass(getTreePtr(), "m3dDocumentC::renumberDocuments", m3dPassEditsE::edits, start - 1,
                      [&](const m3dNestingGuardC& pass) {
        metaNodeListT documents = getDocumentNodes();
        int number = start - 1;
        if (!pass.completed()) return number;
        for (uint64_t i = 0; i < documents.size(); ++i) m3dDocumentC(documents[i], 0).setDocNr(++number);
        return number;
    }).value;
}

bool m3dDocumentC::isNegative() const {
    metaTreePtrT type = m3dGeomOpBaseC::findChild(metaKey("MTYP"));
    if (!type) return false;
    // The model type is a name token ("MTYP { NEG }"); a string "NEG" counts too.
    return metaObjKeyC(type, 0).get(nullptr) == metaKey("NEG") || metaObjStrC(type, 0).get(nullptr) == metaKey("NEG");
}

m3dMemberC m3dDocumentC::getParentMember() const {
    return m3dMemberC(getTreePtr() ? getTreePtr().getParent() : metaTreePtrT(), 0);
}

m3dAsmC m3dDocumentC::getTopAssembly() const {
    metaTreePtrT document = getTreePtr();
    while (document) {
        metaTreePtrT member = document.getParent();
        if (!isMemberNode(member)) break;
        metaTreePtrT holder = member.getParent();
        if (!holder) break;
        document = holder;
    }
    return m3dAsmC(document, 0);
}

m3dPartC m3dDocumentContainerC::getPart() { return m3dPartC(getOrCreateChild(m3dPartC::typeKey()), 0); }

m3dAsmC m3dDocumentContainerC::getAssembly() { return m3dAsmC(getOrCreateChild(m3dAsmC::typeKey()), 0); }

bool m3dDocumentContainerC::hasPart() const { return hasChild(m3dPartC::typeKey()); }

bool m3dDocumentContainerC::hasAssembly() const { return hasChild(m3dAsmC::typeKey()); }

mzComStringC m3dDocumentContainerC::getDocumentName() const {
    m3dDocumentC document = getDocument();
    if (!document.getTreePtr()) return mzComStringC();
    return metaObjStrC(document.m3dGeomOpBaseC::findChild(metaKey("NAME")), 0).get(nullptr);
}

mObjMatrix4x4C m3dDocumentContainerC::getMatrixList() {
    if (metaTreePtrT found = keptMatrixList(*this)) return mObjMatrix4x4C(found, 0);
    return mObjMatrix4x4C(getOrCreateChild(m3dPassKeyText(m3dPassKeyE::matrix)), 0);
}

void m3dDocumentContainerC::getMatrix(double out[16]) { getMatrixList().getMatrix4x4(out, nullptr); }

void m3dDocumentContainerC::scalePlacement(double factor) {
    if (!isValid()) return;
    mObjMatrix4x4C list = getMatrixList();
    scalePlacementList(list, factor, [] {});
}

void m3dDocumentContainerC::transformPlacement(const double matrix[16]) {
    if (!isValid() || !matrix) return;
    mObjMatrix4x4C list = getMatrixList();
    double m[16], out[16];
    metaTreePtrT nodes[16];
    if (list.readNumbers(nodes, m, 16)) {
        multMatrix4x4(matrix, m, out);
        list.writeNumbers(nodes, m, out, 16);
        return;
    }
    list.getMatrix4x4(m, nullptr);
    multMatrix4x4(matrix, m, out);
    list.setValues(out, 16);
}

void m3dDocumentContainerC::setDocument(metaTreePtrT document, bool copy) {
    if (!isValid()) return;
    metaTreePtrT current = getDocument().getTreePtr();
    if (current == document && !copy) return;  // already held: removing it would release it
    if (current) metaTreeRelease(metaTreePtrT::detach(current));
    if (document) appendChild(document, copy ? 1 : 0);
}

m3dMembersC m3dDocumentContainerC::getParentMembers() const {
    return m3dMembersC(isValid() ? getTreePtr().getParent() : metaTreePtrT(), 0);
}

// The document first, then the placement. While the pass keys are kept,
// the placement's numbers are read before the document is scaled (the
// document's scale edits nothing outside the document) and written after
// it: the holder's nodes are then read in the order they were made, the
// placement before the document, as they mostly lie in memory, instead of
// going back from the document's records to the placement; on a large tree
// that is the difference between reading ahead and waiting for each node.
int m3dDocumentContainerC::scale(double factor) {
    // The holder's children are looked up from its first child, read once.
    const m3dPassKeysC* kept = isValid() ? m3dPassKeysHeld() : nullptr;
    metaTreePtrT first = kept ? getTreePtr().getFirstChild() : metaTreePtrT();
    if (metaTreePtrT found = first ? m3dPassFindFrom(*kept, m3dPassKeyE::matrix, first) : metaTreePtrT()) {
        mObjMatrix4x4C list(found, 0);
        scalePlacementList(list, factor, [&] { scaleKeptDocument(*kept, first, factor); });
        return 1;
    }
    scaleDocument(*this, factor);
    scalePlacement(factor);
    return 1;
}

int m3dDocumentContainerC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    getDocument().transform(matrix);
    transformPlacement(matrix);
    return 1;
}
