// The part build context: the part's view, the CAD part document being
// built, its model, and the records of what has been built so far (planes,
// sketches, features, adjustable dimensions), each bound to its meta node
// and found again by the node's "NAME". It also builds the profiles of one
// sketch through a short-lived sketch builder that the element handlers
// reach through currentSketch.
//
// Records live in blocks of 8: a pointer to a record stays valid until the
// context is destroyed.
#pragma once

#include <utility>

#include "blockArray.h"
#include "m3dFeature.h"
#include "m3dPart.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "mBaseShape2d.h"
#include "reader.h"
#include "seCall.h"

// A built reference plane: the CAD plane's normal and root point and the
// plane itself.
class sePlaneDataC : public m3dPlaneC {
public:
    sePlaneDataC() = default;
    ~sePlaneDataC() override = default;

    // The meta plane's normal (third row of "MAT") points away from the
    // CAD plane's normal.
    bool isReversed();

    double normal[3] = {0, 0, 0};
    double point[3] = {0, 0, 0};
    seCom::dispatchPtrT refPlane;
};

// A built sketch: the plane record it lies on (may be null), the CAD
// collection of its profiles and the revolution axis of its centre line.
class seSketchDataC : public m3dSketchC {
public:
    seSketchDataC() = default;
    ~seSketchDataC() override = default;

    bool isPlaneReversed() { return plane && plane->isReversed(); }

    sePlaneDataC* plane = nullptr;
    seCom::dispatchPtrT profiles;
    seCom::dispatchPtrT axis;
};

// A counted object as a list element (the smart pointer's own address-of
// would stand in the list's way).
struct seHeldObjectS {
    seCom::dispatchPtrT object;
};

// A built feature and the features built on it (threads), which patterns
// copy with it.
class seFeatureDataC : public m3dFeatGenC {
public:
    seFeatureDataC() = default;
    ~seFeatureDataC() override = default;

    seCom::dispatchPtrT feature;
    blockArrayT<seHeldObjectS, 8> addedFeatures;
};

typedef std::pair<seCom::dispatchPtrT, _bstr_t> seAdjustableDimensionT;

// The builder of one sketch's profiles; lives for one gen3dPartC::buildSketch.
class genSketchDataC : public m3dSketchC {
public:
    static constexpr unsigned lineKind = 760091584u;  // 0x2D4E13C0
    static constexpr unsigned arcKind = 2640644608u;  // 0x9D650A00

    genSketchDataC() = default;
    ~genSketchDataC() override = default;

    // The next element starts a new loop.
    void beginLoop();
    // A line of the loop, or with construction set the sketch's revolution
    // axis (not chained).
    void addLine(mBaseLine2dC& line, int construction);
    void addArc(mBaseArc2dC& arc);
    void addCircle(mBaseCircle2dC& circle);
    // Relates the last element's end to the first element's start.
    void endLoop();

    seCom::dispatchPtrT firstElement;
    unsigned firstKind = 0;
    seCom::dispatchPtrT lastElement;
    unsigned lastKind = 0;
    int fixElements = 0;
    seCom::dispatchPtrT profile;
    seCom::dispatchPtrT axis;

private:
    void toProfile(double point[2]);
    void fix(IDispatch* element);
    void chain(const seCom::dispatchPtrT& element, unsigned kind);
    seCom::dispatchPtrT relations();
};

class gen3dPartC : public m3dPartC {
public:
    // Attached to the part's node (not owned); the document must be given
    // (E_POINTER otherwise). model is the document's first model when it
    // has one; noModelYet is 1 for a document without a model.
    gen3dPartC(const m3dPartC& part, const seCom::dispatchPtrT& document);
    ~gen3dPartC() override;
    gen3dPartC(const gen3dPartC&) = delete;
    gen3dPartC& operator=(const gen3dPartC&) = delete;

    sePlaneDataC* addPlaneData();
    sePlaneDataC* findPlaneData(const mzComStringC& name);
    seSketchDataC* addSketchData();
    seSketchDataC* findSketchData(const mzComStringC& name);
    seFeatureDataC* addFeatureData(m3dFeatGenC& feature);
    seFeatureDataC* findFeatureData(const mzComStringC& name);
    // The first (last) record; without any a shared empty record, which is
    // never to be written to.
    seFeatureDataC* firstFeatureData();
    seFeatureDataC* lastFeatureData();
    // out becomes an independent copy of the feature records.
    void copyFeatureDataList(blockArrayT<seFeatureDataC, 8>& out);

    void addAdjustableDimension(IDispatch* object, const _bstr_t& text);
    // The adjustable pairs handed to the document's variables (24721).
    void addDimensionVariables();
    // The simplified model of the detail level "LO".
    void applyDetailLevel();

    // The profiles of one sketch on refPlane, one per "LOOP", and its record.
    void buildSketch(metaReaderC& reader, m3dSketchC& sketch, void* data, sePlaneDataC* plane,
                     const int& useFeatSketches, const int& fixSketches, const seCom::dispatchPtrT& refPlane);

    blockArrayT<sePlaneDataC, 8> planes;
    blockArrayT<seSketchDataC, 8> sketches;
    blockArrayT<seFeatureDataC, 8> features;
    blockArrayT<seAdjustableDimensionT, 8> adjustableDimensions;
    seCom::dispatchPtrT partDocument;
    genSketchDataC* currentSketch = nullptr;
    seCom::dispatchPtrT model;
    int noModelYet = 1;
};

// A new draft document from the template (createNewDocFromTemplate) as its
// draft document interface; out stays empty when it has none.
void createDraftDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateName, double designUnitBase,
                                IDispatch* documents, seCom::dispatchPtrT& out);

// The record's node's "NAME".
mzComStringC recordName(const metaObjectVirtualDataBaseC& record);
