/*
 * Implements the 2D document views. Each m2dDocumentC operation runs through forward on the
 * document that metaForwardToPrototype supplies, while m2dFigureC and m2dDrawingC do the actual
 * work. A figure converts its items and hatch loop geometry to lines and arcs, scales its parts
 * and reports its items' bounding box. A drawing applies the same operations to its items, walking
 * nested drawings depth first. Marked overlapping collinear lines of a drawing can be merged into
 * one, and a shape list can be thinned to the classifications a comma list names.
 */
#include "m2dDocument.h"

#include <cmath>
#include <vector>
#include "metaKeys.h"

#include "metaObjScalar.h"
#include "metaViewRegistry.h"

namespace {

// op receives the document pointer that metaForwardToPrototype passes it, and none is handed over
// as the default result of R.
template <class R, class OpF>
R forward(m2dDocumentC* self, R none, OpF&& op) {
    return metaForwardToPrototype<m2dDocumentC>(self, std::move(none), op);
}

// The step and tolerance of the 2D conversions to lines and arcs.
constexpr double kConvertStep = 0.01;
constexpr double kConvertTolerance = 0.00001;

// Replaces the first child with the key by a copy of the replacement, put
// at the end.
void replaceChildAtEnd(metaTreePtrT parent, const mzComStringC& key, metaTreePtrT replacement) {
    metaObjectC view(parent, 0);
    view.removeChild(key);
    view.appendChild(replacement, 1);
}

// A new unattached shape list with the key, owned by the view.
mBaseShapes2dC newShapeList(const char* key) {
    // The owning temporary makes the keyed node; list takes its own owning hold, and owner's
    // detach(0) leaves the node to list alone before owner is destroyed.
    metaObjectC owner(mzComStringC(key, -1), 1);
    mBaseShapes2dC list(owner.getTreePtr(), 1);
    owner.detach(0);
    return list;
}

}  // namespace

// --- The interface: forwarding by key ----------------------------------------------------

int m2dDocumentC::convertShapes(int mode, const metaKeyListT& keys) {
    return forward(this, 0, [&](m2dDocumentC* p) { return p->convertShapes(mode, keys); });
}

// The lambda returns 0 only so forward has a result type; the value is dropped.
void m2dDocumentC::setUnitBase(double unit) {
    forward(this, 0, [&](m2dDocumentC* p) {
        p->setUnitBase(unit);
        return 0;
    });
}

metaNodeListT m2dDocumentC::getFigures() {
    return forward(this, metaNodeListT(), [&](m2dDocumentC* p) { return p->getFigures(); });
}

bool m2dDocumentC::getBoundingBox(double min[2], double max[2]) {
    return forward(this, false, [&](m2dDocumentC* p) { return p->getBoundingBox(min, max); });
}

int m2dDocumentC::scale(double factor) {
    return forward(this, 0, [&](m2dDocumentC* p) { return p->scale(factor); });
}

m2dDocAttrC m2dDocumentC::getDocAttributes() {
    return forward(this, m2dDocAttrC(), [&](m2dDocumentC* p) { return p->getDocAttributes(); });
}

m2dDocPrefsC m2dDocumentC::getDocPreferences() {
    return forward(this, m2dDocPrefsC(), [&](m2dDocumentC* p) { return p->getDocPreferences(); });
}

// Unlike the forwarded operations, these read the document's own children and create the keyed
// child when it is missing.
int m2dDocumentC::getViewNumber() { return metaObjIntC(getOrCreateChild("ANSICHTNO"), 0).get(nullptr); }

m2dDimsC m2dDocumentC::getDims() { return m2dDimsC(getOrCreateChild("DIMS"), 0); }

m2dExplodedDimsC m2dDocumentC::getExplodedDims() { return m2dExplodedDimsC(getOrCreateChild("EXPLDIMS"), 0); }

// --- Figure --------------------------------------------------------------------------------

const mzComStringC& m2dFigureC::typeKey() { return metaKeyOnce<"FIGURE">(); }

m2dFigurItemsC m2dFigureC::getFigurItems() { return m2dFigurItemsC(getOrCreateChild("FIGURITEMS"), 0); }
m2dFigureAttrC m2dFigureC::getFigureAttributes() { return m2dFigureAttrC(getOrCreateChild("FGRATTR"), 0); }
m2dFigureDocPrefsC m2dFigureC::getFigurePreferences() {
    return m2dFigureDocPrefsC(getOrCreateChild("FIGUREPREFS"), 0);
}
m2dConnectionsC m2dFigureC::getConnections() { return m2dConnectionsC(getOrCreateChild("CONNPOINTS2D"), 0); }
m2dInsertPointC m2dFigureC::getInsertPoint() { return m2dInsertPointC(getOrCreateChild("INSERTPOINT"), 0); }
m2dHatchesC m2dFigureC::getHatches() { return m2dHatchesC(getOrCreateChild("M2DHATCHES"), 0); }
// Checks without creating, so scale and convertShapes add no empty hatch list to a figure that has
// none.
bool m2dFigureC::hasHatches() const { return m2dBaseObjC::hasChild(mzComStringC("M2DHATCHES", -1)); }

mzComStringC m2dFigureC::getGroup() { return getTypedProperty<metaObjStrC>(static_cast<m2dBaseObjC&>(*this), "GROUP"); }
void m2dFigureC::setGroup(const mzComStringC& text) {
    setTypedProperty<metaObjStrC>(static_cast<m2dBaseObjC&>(*this), "GROUP", text);
}
void m2dFigureC::setGroupFlag(bool group) { setGroup(mzComStringC(group ? "YES" : "NO", -1)); }
// Exact comparison: any other text, the empty string included, counts as not a group.
bool m2dFigureC::isGroup() { return getGroup() == mzComStringC("YES", -1); }

// The same "FGRATTR" node that getFigureAttributes returns, seen as the generic document
// attributes.
m2dDocAttrC m2dFigureC::getDocAttributes() { return m2dDocAttrC(getOrCreateChild("FGRATTR"), 0); }

m2dDocPrefsC m2dFigureC::getDocPreferences() { return m2dDocPrefsC(getOrCreateChild("FIGUREPREFS"), 0); }

void m2dFigureC::setUnitBase(double unit) {
    m2dDocPrefsC prefs = getDocPreferences();
    // The first callback scales this figure by the factor f; the second does nothing.
    applyUnitBaseChange(
        prefs, unit, [&](double f) { scale(f); }, [] {});
}

// A figure lists only itself; an invalid view gives an empty list.
metaNodeListT m2dFigureC::getFigures() {
    metaNodeListT list;
    if (isValid()) list.pushBack(getTreePtr());
    return list;
}

bool m2dFigureC::getBoundingBox(double min[2], double max[2]) {
    point2dS a, b;
    // min and max are written from a and b even when found is false, so callers must check the
    // result first.
    bool found = getFigurItems().getBoundingBox(a, b);
    min[0] = a.x;
    min[1] = a.y;
    max[0] = b.x;
    max[1] = b.y;
    return found;
}

int m2dFigureC::convertShapes(int mode, const metaKeyListT& keys) {
    if (!isValid()) return 0;
    mBaseShapes2dC output = newShapeList("FIGURITEMS");
    m2dFigurItemsC items = getFigurItems();
    int made = items.convertShapes(mode, keys, kConvertStep, kConvertTolerance, output);
    // When no shape was made, nothing is replaced: the items and hatches stay as they were.
    if (made == 0) return 0;
    if (hasHatches()) {
        m2dHatchesC hatches = getHatches();
        int hatchCount = hatches.getCount();
        for (int h = 0; h < hatchCount; ++h) {
            m2dHatchLoopsC loops = hatches.getAt(h).getLoops();
            // The loop count is read again on every step.
            for (int l = 0; l < loops.getCount(); ++l) {
                m2dHatchLoopC loop = loops.getAt(l);
                mBaseShapes2dC geometry = newShapeList("M2DHATCHLOOPGEOM");
                loop.getGeometry().convertShapes(mode, keys, kConvertStep, kConvertTolerance, geometry);
                // Each loop's converted geometry becomes its shape list, and its reference list is
                // removed below.
                replaceChildAtEnd(loop.getTreePtr(), m2dHatchLoopShapeListC::typeKey(), geometry.getTreePtr());
                loop.getShapeRefs();
                metaObjectC(loop.getTreePtr(), 0).removeChild(m2dHatchLoopRefListC::typeKey());
            }
        }
    }
    // The converted items replace "FIGURITEMS" and become the figure's last child.
    replaceChildAtEnd(getTreePtr(), m2dFigurItemsC::typeKey(), output.getTreePtr());
    return made;
}

// Every part except the hatches is created when missing before it is scaled; the result is always
// 1.
int m2dFigureC::scale(double factor) {
    getExplodedDims().scale(factor);
    getDims().scale(factor);
    getFigurItems().scale(factor);
    getConnections().scale(factor);
    getInsertPoint().scale(factor);
    if (hasHatches()) getHatches().scale(factor);
    return 1;
}

// --- Drawing -----------------------------------------------------------------------------

const mzComStringC& m2dDrawingC::typeKey() { return metaKeyOnce<"DRAWING">(); }

m2dDrawingItemsC m2dDrawingC::getDrawingItems() { return m2dDrawingItemsC(getOrCreateChild("DRAWINGITEMS"), 0); }
m2dDrawingAttrC m2dDrawingC::getDrawingAttributes() { return m2dDrawingAttrC(getOrCreateChild("DRWATTR"), 0); }
m2dDrawingDocPrefsC m2dDrawingC::getDrawingPreferences() {
    return m2dDrawingDocPrefsC(getOrCreateChild("DRAWINGPREFS"), 0);
}

m2dDocAttrC m2dDrawingC::getDocAttributes() { return m2dDocAttrC(getOrCreateChild("DRWATTR"), 0); }

m2dDocPrefsC m2dDrawingC::getDocPreferences() { return m2dDocPrefsC(getOrCreateChild("DRAWINGPREFS"), 0); }

void m2dDrawingC::setUnitBase(double unit) {
    m2dDocPrefsC prefs = getDocPreferences();
    applyUnitBaseChange(
        prefs, unit, [&](double f) { scale(f); }, [] {});
}

// A drawing's items may hold drawings in turn, as deep as catalog data nests
// them: the walk keeps its own stack (the next item of every drawing on the
// path) instead of recursing, and reaches the items in the order a
// recursion would, each drawing's item list made when the walk enters it.
int m2dDrawingC::convertShapes(int mode, const metaKeyListT& keys) {
    int total = 0;
    std::vector<metaTreePtrT> path;  // the item each open drawing goes on with
    // Null for an empty item list, which is popped at once and gives a total of 0.
    path.push_back(getDrawingItems().getTreePtr().getFirstChild());
    while (!path.empty()) {
        metaTreePtrT c = path.back();
        if (!c) {
            path.pop_back();
            continue;
        }
        // Taken before the conversion replaces anything below c.
        path.back() = c.getNext();
        // A nested drawing is not converted itself; its first item is pushed so the walk enters
        // it. For example, items [F1, D2[F3], F4] are converted in the order F1, F3, F4.
        if (c.hasKey() && c.getKey() == typeKey()) {
            path.push_back(m2dDrawingC(c, 0).getDrawingItems().getTreePtr().getFirstChild());
            continue;
        }
        // Any other item is viewed as a document, so its conversion is forwarded by its key.
        m2dDocumentC document(c, 0);
        total += document.convertShapes(mode, keys);
    }
    return total;
}

// The drawing comes first, then the nodes that each figure child yields, in index order.
metaNodeListT m2dDrawingC::getFigures() {
    metaNodeListT list;
    if (!isValid()) return list;
    list.pushBack(getTreePtr());
    m2dDrawingItemsC items = getDrawingItems();
    for (int i = 0; i < items.getCount(); ++i) {
        m2dDocumentC figure(items.metaObjKeyContainerC::getChild(m2dFigureC::typeKey(), i), 0);
        metaNodeListT nodes = figure.getFigures();
        for (uint64_t n = 0; n < nodes.size(); ++n) list.pushBack(nodes[n]);
    }
    return list;
}

bool m2dDrawingC::getBoundingBox(double min[2], double max[2]) { return getDrawingItems().getBoundingBox(min, max); }

int m2dDrawingC::scale(double factor) {
    getDrawingItems().scale(factor);
    getExplodedDims().scale(factor);
    getDims().scale(factor);
    return 1;
}

// The ±1e10 start lets the first box found replace both corners. Every child is read as a figure,
// and those without a box are skipped. Corners may come in either order: a box (2,5)-(0,1) gives
// min (0,1) and max (2,5). With no box, the result is false and min stays above max.
bool m2dDrawingItemsC::getBoundingBox(double min[2], double max[2]) {
    min[0] = min[1] = 1e10;
    max[0] = max[1] = -1e10;
    bool found = false;
    for (metaTreePtrT c = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext()) {
        point2dS a, b;
        if (!m2dFigureC(c, 0).getFigurItems().getBoundingBox(a, b)) continue;
        min[0] = std::fmin(min[0], std::fmin(a.x, b.x));
        min[1] = std::fmin(min[1], std::fmin(a.y, b.y));
        max[0] = std::fmax(max[0], std::fmax(a.x, b.x));
        max[1] = std::fmax(max[1], std::fmax(a.y, b.y));
        found = true;
    }
    return found;
}

// The qualified call runs m2dFigureC::scale directly, without virtual dispatch, for every child.
void m2dDrawingItemsC::scale(double factor) {
    for (metaTreePtrT c = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        m2dFigureC(c, 0).m2dFigureC::scale(factor);
}

// --- Merging of marked lines --------------------------------------------------------------

namespace {

// The z component of the cross product. With a unit b, its size is a's distance from the line
// along b.
double cross2d(const point2dS& a, const point2dS& b) { return a.x * b.y - a.y * b.x; }
point2dS minus2d(const point2dS& a, const point2dS& b) { return point2dS{a.x - b.x, a.y - b.y}; }
double dot2d(const point2dS& a, const point2dS& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

void m2dDrawingC::mergeOverlappingLines() {
    blockArrayT<metaTreePtrT, 8> lines;
    m2dDrawingItemsC items = getDrawingItems();
    for (int f = 0; f < items.getCount(); ++f) {
        m2dFigureC figure = items.getAt(f);
        bool marked = false;
        for (metaTreePtrT c = figure.getFigurItems().getTreePtr().getFirstChild(); c; c = c.getNext()) {
            if (isShapeAttrNode(c)) {
                int type = m2dShapeAttrC(c, 0).getShapeType();
                // A shape attribute of type 2 turns marking on unless it is already on; any other
                // attribute turns it off. So in attr2, line, attr2, line, only the first line is
                // collected. Marking starts off again in each figure.
                marked = type == 2 && !marked;
            } else if (c.hasKey() && c.getKey() == m2dLineC::typeKey() && marked) {
                lines.pushBack(c);
            }
        }
    }
    // c + 1 keeps the bound from wrapping when there are no lines; each line is merged only with
    // lines after it.
    for (uint64_t c = 0; c + 1 < lines.size(); ++c) {
        m2dLineC line(lines[c], 0);
        point2dS p0, p1;
        line.getEndPoints(p0, p1);
        double length = std::sqrt(dot2d(minus2d(p1, p0), minus2d(p1, p0)));
        // A line without length gives no direction to merge along.
        if (length == 0.0) continue;
        point2dS d{(p1.x - p0.x) / length, (p1.y - p0.y) / length};
        for (uint64_t i = c + 1; i < lines.size();) {
            point2dS q0, q1;
            m2dLineC(lines[i], 0).getEndPoints(q0, q1);
            // Both end points of the other line must lie within 1e-8 of the infinite line through
            // p0 along d.
            if (!(std::fabs(cross2d(minus2d(q1, p0), d)) < 1e-8 && std::fabs(cross2d(minus2d(q0, p0), d)) < 1e-8)) {
                ++i;
                continue;
            }
            double a = dot2d(minus2d(q0, p0), d), b = dot2d(minus2d(q1, p0), d);
            double lo = std::fmin(a, b), hi = std::fmax(a, b), len = dot2d(minus2d(p1, p0), d);
            // The projections [lo, hi] and [0, len] intersect. With p0=(0,0), p1=(2,0) and
            // q=(1,0)-(3,0): lo=1, hi=3, len=2.
            bool overlap = (0 <= lo && lo <= len) || (0 <= hi && hi <= len) || (lo <= 0 && hi >= len);
            if (!overlap) {
                ++i;
                continue;
            }
            // The union of both spans; in that example from=0 and to=3, so the line becomes
            // (0,0)-(3,0).
            double from = std::fmin(0.0, lo), to = std::fmax(hi, len);
            point2dS start{p0.x + from * d.x, p0.y + from * d.y}, end{p0.x + to * d.x, p0.y + to * d.y};
            line.setEndPoints(start, end);
            p0 = start;
            p1 = end;
            metaObjectC absorbed(lines[i], 0);
            // The absorbed line leaves the tree and the list. i is not advanced, so the line that
            // moves into its place is tested next against the longer line.
            absorbed.detach(1);
            metaTreePtrT dropped;
            lines.removeAt(i, dropped);
        }
    }
}

// --- Classification filter ---------------------------------------------------------------

void filterShapesByClassification(mBaseShapes2dC& list, const mzComStringC& filter) {
    std::vector<mzComStringC> words;
    mzComStringC rest = filter;
    // Words are split at commas, and splitting stops at the first empty word: "a,,b" gives only
    // "a", and a leading comma gives no words at all.
    while (!rest.isEmpty()) {
        int comma = rest.indexOf(mzComStringC(",", -1));
        mzComStringC word = comma < 0 ? rest : rest.left(comma);
        if (word.isEmpty()) break;
        words.push_back(word);
        if (comma < 0) break;
        rest = rest.mid(comma + 1);
    }
    // Runs backwards so a removal never shifts an index still to be visited.
    for (int i = list.getCount() - 1; i >= 0; --i) {
        mzComStringC classification = m2dShapeBaseC(list.getChild(i), 0).getClassification();
        bool keep = false;
        if (words.empty()) {
            // With no words, only shapes without a classification are kept. Otherwise a shape
            // stays when its classification contains any of the words.
            keep = classification.isEmpty();
        } else {
            for (const mzComStringC& word : words) keep = keep || classification.contains(word);
        }
        if (!keep) list.removeChild(i);
    }
}
