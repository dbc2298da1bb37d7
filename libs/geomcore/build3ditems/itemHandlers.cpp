// The walks of a part's item list and of a sketch loop, and the sketch
// elements, which the current sketch builder of the part build context
// adds to the open profile.
#include <initializer_list>

#include "TeskCadCommLog.h"
#include "gen3dPart.h"
#include "itemHandlers.h"
#include "m3dFeatureCollection.h"
#include "m3dSketchShapes.h"
#include "seErrors.h"

namespace {

// The part build context must be present and inside a sketch; otherwise the error names the
// element's key.
genSketchDataC& currentSketchOf(void* data, const mzComStringC& key) {
    gen3dPartC* part = static_cast<gen3dPartC*>(data);
    if (!part || !part->currentSketch) throw errorC(mzComStringC("sketch element outside a sketch: ") + key);
    return *part->currentSketch;
}

// The 2D numbers of a sketch element before they reach the profile.
void checkElement(genSketchDataC& sketch, const mzComStringC& key, std::initializer_list<double> values) {
    // Errors name the element's key together with the sketch's key and name.
    checkFiniteNumbers(values.begin(), values.size(), key + " in " + itemText(sketch.getKey(), sketch.getName()));
}

void checkPoints(genSketchDataC& sketch, const mzComStringC& key, std::initializer_list<point2dS> points,
                 std::initializer_list<double> more = {}) {
    // Each point's x and y are checked as a pair, then the extra values, such as a circle's
    // radius.
    for (const point2dS& p : points) checkElement(sketch, key, {p.x, p.y});
    checkElement(sketch, key, more);
}

// Every child from the first on through the reader; the live enumerator
// restarts after an edit and skips what it has delivered.
void runChildren(metaReaderC& reader, metaObjEnumC& children, void* data, int forceClass) {
    for (bool valid = children.isValid(); valid; valid = children.next())
        reader.exeNode(children.getCurrent(), data, forceClass);
}

}  // namespace

meta3dComItemsC::meta3dComItemsC() : myMetaComC(m3dPartItemsC::typeKey()) {}

// Runs without a traced frame: a missing parent ends quietly, and each child goes to the reader.
void meta3dComItemsC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    metaTreePtrT itemsNode = node.getParent();
    if (!itemsNode) return;
    metaObjEnumC children = metaObjectC(itemsNode, 0).getChildEnum();
    runChildren(reader, children, data, 0);
}

meta3dComLoopC::meta3dComLoopC() : myMetaComC(m3dLoopC::typeKey()) {}

// beginLoop must come before the loop's elements and endLoop after them, so each line, arc and
// circle the children add belongs to this loop; the children come from the loop node itself and
// are passed on with forceClass 1.
void meta3dComLoopC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        genSketchDataC& sketch = currentSketchOf(data, key);
        m3dLoopC loop(node.getParent(), 0);
        sketch.beginLoop();
        metaObjEnumC children(node, false);
        runChildren(reader, children, data, 1);
        sketch.endLoop();
    });
}

meta3dComLineC::meta3dComLineC() : myMetaComC(m3dLineC::typeKey()) {}

// Both ends are checked before addLine gets the line; the center line handler below reads the same
// m3dLineC and differs only by passing 1.
void meta3dComLineC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        genSketchDataC& sketch = currentSketchOf(data, key);
        m3dLineC line(node.getParent(), 0);
        checkPoints(sketch, key, {line.getStartPoint(), line.getEndPoint()});
        sketch.addLine(line, 0);
    });
}

meta3dComCenterLineC::meta3dComCenterLineC() : myMetaComC(m3dCenterLineC::typeKey()) {}

// Reads the node as an m3dLineC, like the line handler; only the 1 given to addLine differs.
void meta3dComCenterLineC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        genSketchDataC& sketch = currentSketchOf(data, key);
        m3dLineC line(node.getParent(), 0);
        checkPoints(sketch, key, {line.getStartPoint(), line.getEndPoint()});
        sketch.addLine(line, 1);
    });
}

meta3dComCircleC::meta3dComCircleC() : myMetaComC(m3dCircleC::typeKey()) {}

// The center is checked as a point and the radius as an extra value.
void meta3dComCircleC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        genSketchDataC& sketch = currentSketchOf(data, key);
        m3dCircleC circle(node.getParent(), 0);
        checkPoints(sketch, key, {circle.getCenter()}, {circle.getRadius()});
        sketch.addCircle(circle);
    });
}

meta3dComArcC::meta3dComArcC() : myMetaComC(m3dArcC::typeKey()) {}

// The start, middle and end points are checked; the arc is defined by these three points.
void meta3dComArcC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({
        genSketchDataC& sketch = currentSketchOf(data, key);
        m3dArcC arc(node.getParent(), 0);
        checkPoints(sketch, key, {arc.getStartPoint(), arc.getMidPoint(), arc.getEndPoint()});
        sketch.addArc(arc);
    });
}
