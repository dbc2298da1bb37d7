// The working set of one pattern expansion: the reference planes, sketch
// copies and feature copies made for a pattern's points, held in nodes of
// their own until they are copied into the pattern's cache.
#pragma once

#include "m3dPlane.h"
#include "m3dSketch.h"
#include "metaObjContainer.h"

class featPatternExpansionC {
public:
    // The pattern's NAME (the prefix of every generated name) and three new
    // unattached nodes, owned by the set.
    explicit featPatternExpansionC(const mzComStringC& patternName);
    ~featPatternExpansionC() = default;
    featPatternExpansionC(const featPatternExpansionC&) = delete;
    featPatternExpansionC& operator=(const featPatternExpansionC&) = delete;

    // Removes every "PLANE" child of the planes, every "SKETCH" child of the
    // sketches and every feature copy.
    void clear();
    int countPlanes() const { return planes.getCount(); }
    int countSketches() const { return sketches.getCount(); }
    void clearPlanes() { planes.removeChildren(m3dPlaneC::typeKey()); }
    void clearSketches() { sketches.removeChildren(m3dSketchC::typeKey()); }

    // Fills the set with the copies for every point of the pattern: the
    // planes they lie on, the sketch copies and the feature copies, each in
    // the order made. The base feature stays as it is. True.
    static bool collectCopies(m3dFeatPatternC& pattern, featPatternExpansionC& set);
    // Inserts copies of the set's planes, sketches and features, in this
    // order, into the target: right after the node after, or at the front
    // of the target without one. Inserted into a part's "ITEMS", the part's
    // detail levels that excluded the pattern exclude the copies instead.
    static void emitCopies(featPatternExpansionC& set, m3dFeatureBaseCollectionC& target, metaTreePtrT after);
    // A plane with the matrix's plane (origin on it, the same normal): the
    // first "PLANE" among the first count items of the collection, else the
    // first plane the set has made, else a new absolute plane with the name
    // appended to the set.
    static m3dPlaneC findOrCreatePlane(featPatternExpansionC& set, m3dFeatureBaseCollectionC& collection, int count,
                                       const mzComStringC& name, const double matrix[16]);
    // A deep copy of the source moved by the matrix (its frame only), with
    // the new name and lying on the named plane, appended to the set's
    // sketches; an unbound sketch when the source is unbound.
    static m3dSketchC copySketch(featPatternExpansionC& set, const m3dSketchC& source, const mzComStringC& name,
                                 const double matrix[16], const mzComStringC& planeName);

    mzComStringC patternName;
    metaObjKeyContainerTemplateC<m3dPlaneC> planes;
    metaObjKeyContainerTemplateC<m3dSketchC> sketches;
    metaObjListContainerC features;
};
