// The annotation sets of a part: the face sets give faces a colour (a face
// style named after it) or a text beside them (a PMI text on a coordinate
// system of its own, these systems grouped under one name at the end).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gen3dHandlerBase.h"
#include "gen3dPart.h"
#include "mRuntimeClass.h"
#include "mzComNativeType.h"
#include "seCall.h"

class meta3dComAnnotationSetsC : public myMetaComC {
public:
    meta3dComAnnotationSetsC();
    void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

    // A face to colour, its style and the style's name.
    struct colorEntryS {
        seCom::dispatchPtrT face;
        seCom::dispatchPtrT style;
        std::wstring name;
    };
    typedef std::vector<colorEntryS> colorEntryListT;
    typedef std::map<std::wstring, seCom::dispatchPtrT> faceStyleMapT;

    // The face at the point and its style (found in the map, else made from
    // the base style and added to it): one entry. Nothing without a face.
    static void addColorAnnots(gen3dPartC* part, vectorC3d<double> color, vectorC3d<double> point,
                               vectorC3d<double> normal, faceStyleMapT& styles, seCom::dispatchPtrT& faceStyles,
                               colorEntryListT& entries);
    // Every entry's face gets its style through the first model's body.
    static void applyFaceStyles(gen3dPartC* part, const colorEntryListT& entries);
    static seCom::dispatchPtrT findFaceAtAnnotation(seCom::dispatchPtrT& model, const vectorC3d<double>& point,
                                                    const vectorC3d<double>& normal);
    // The PMI text of a "text" property beside the face at the point; 1
    // with out its coordinate system, else 0 with out empty.
    static int create3DTextAttribute(mRCClassInstancePropertyC& property, gen3dPartC* part,
                                     const vectorC3d<double>& point, const vectorC3d<double>& normal,
                                     seCom::dispatchPtrT& out);
};

// A face annotation's point and normal, before they reach the face search:
// a number that is not finite fails the build naming the annotation.
void checkAnnotationPlace(const vectorC3d<double>& point, const vectorC3d<double>& normal);
// The normal times half the bounding box's diagonal ("BBOX3D"), or times
// 0.5 without a box; a corner that is not finite fails the build naming
// the box.
vectorC3d<double> annotationTextOffset(gen3dPartC* part, const vectorC3d<double>& normal);
// The coordinate system at the point whose x axis is the direction, y the
// vector (1, 1, 1) made perpendicular to it ((0, 0, 1) when that comes out
// shorter than 1e-9) and z their cross product; null for a zero direction.
// The face and the base system are not used.
void createPmiCoordinateSystem(seCom::dispatchPtrT& out, seCom::dispatchPtrT& document, IDispatch* face,
                               IDispatch* baseSystem, const vectorC3d<double>& point,
                               const vectorC3d<double>& direction);
// The systems grouped in the first model's groups, the group named
// "PMI csys " with the first free number up to 99.
void groupPmiCoordinateSystems(gen3dPartC* part, const std::vector<seCom::dispatchPtrT>& systems);
