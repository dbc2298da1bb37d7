// The sketch views of a part: the sketch shapes, loops, placement reference
// and sketch base (m3dSketchShapes.h) and the sketch feature m3dSketchC.
//
// m3dSketchC joins the sketch base to the feature interface, so this header
// includes the feature views; headers that the feature views include use
// m3dSketchShapes.h instead, so that no two headers include each other.
#pragma once

#include "m3dFeature.h"
#include "m3dSketchShapes.h"

class m3dAnnotationCosSketchC;
class m3dFeatBodyC;

// A sketch of a part ("SKETCH"): an item of the feature list with a
// placement matrix, a placement reference, profile loops, optional further
// shapes and an optional centre line. The sketch base and the feature part
// are two views over the one node; the node queries below go through the
// sketch base.
class m3dSketchC : public m3dSketchBaseC, public m3dFeatGenC {
public:
    m3dSketchC() = default;
    m3dSketchC(metaTreePtrT node, int owned) : m3dSketchBaseC(node, owned) {}
    m3dSketchC(const metaObjectVirtualDataBaseC& source, int owned) : m3dSketchBaseC(source, owned) {}
    ~m3dSketchC() override;

    static const mzComStringC& typeKey();

    // The "SKETCHSHAPECOL" child, found or created.
    m3dSketchShapeCollectionC getShapeCollection();
    int hasShapeCollection() const;

    // The sketch's own geometry (m3dSketchBaseC::scale), the feature's
    // generic content, then the shapes of every loop (from the last loop to
    // the first) and of the shape collection. 1.
    int scale(double factor) override;
    // The feature's generic content, the sketch's own geometry and its
    // placement reference; under a mirroring placement the loops and the
    // shape collection are mirrored in sketch y as well, so that every
    // shape point ends where the matrix puts its old position while the
    // stored frame stays right-handed. 1.
    int transform(const double matrix[16]) override;
    // Feature slot 5: only the sketch's reference, the "PLANE" name, else
    // the "FACE" feature's name, else nothing. 1.
    int getUsedFeatures(m3dNameListT& names) override;
    // Feature slot 6: the plane reference (a face reference stays), plus
    // the feature default; the number of renames.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;
    // The cosmetic sketches of the "ANNOTATIONSETCOSDRAWS" set of the
    // feature's annotation sets, both found or created, in order
    // (m3dCosmeticSketch.cpp).
    blockArrayT<m3dAnnotationCosSketchC, 8> getCosmeticSketches();

    using m3dSketchBaseC::getMatrix;
    using m3dSketchBaseC::getMatrixNode;
    using m3dSketchBaseC::setMatrix;
    bool isValid() const { return m3dSketchBaseC::isValid(); }
    bool hasKey() const { return m3dSketchBaseC::hasKey(); }
    mzComStringC getKey() const { return m3dSketchBaseC::getKey(); }
    bool keyEquals(const mzComStringC& text) const { return m3dSketchBaseC::keyEquals(text); }
    metaTreePtrT findChild(const mzComStringC& key) const { return m3dSketchBaseC::findChild(key); }
    bool hasChild(const mzComStringC& key) const { return m3dSketchBaseC::hasChild(key); }
    metaTreePtrT getOrCreateChild(const mzComStringC& key) { return m3dSketchBaseC::getOrCreateChild(key); }
    metaTreePtrT getOrCreateChild(const char* key) { return m3dSketchBaseC::getOrCreateChild(key); }
    int getChildCount() const { return m3dSketchBaseC::getChildCount(); }
    metaTreePtrT getChildAt(int index) const { return m3dSketchBaseC::getChildAt(index); }
    metaTreePtrT getParent() const { return m3dSketchBaseC::getParent(); }
};

// The body feature that uses the sketch: the one item of the sketch's
// "ITEMS" list that names the sketch; an empty view when the sketch is not
// in an "ITEMS" list or not exactly one item uses it.
m3dFeatBodyC getUsingBodyFeature(const m3dSketchBaseC& sketch);
// 1 when a feature pattern of that list repeats the body feature, else 0.
int isUsingBodyPatterned(const m3dSketchBaseC& sketch);
