// Scale and transform of features: the generic feature (annotation sets
// first, then the alternate history), the extent of extruded bodies, the
// blend with its records, the dispatch of a plain feature view by key, and
// the rotation matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "m3dFeatBody.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

const double kShiftX5[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};

// A view class of the tests' own under "m3dGeomOpBaseC": records the
// "NAME" of every node it is asked to scale or transform.
std::vector<std::string> probeCalls;

class scaleProbeC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(scaleProbeC, m3dGeomOpBaseC)
    static mzComStringC typeKey() { return mzComStringC("SCALEPROBE", -1); }
    int scale(double) override { return record("scale"); }
    int transform(const double*) override { return record("transform"); }

private:
    int record(const char* what) {
        probeCalls.push_back(std::string(what) + " " + getTypedProperty<metaObjStrC>(*this, "NAME").toStdString());
        return 1;
    }
};

metaViewRegistrationT<scaleProbeC, m3dGeomOpBaseC> registerProbe(m3dGeomOpBaseC::kInterfaceName);

std::vector<double> valuesOf(metaTreePtrT node) {
    return metaObjListValContainerT<double>(node, 0).getValues();
}

std::vector<double> childValues(const metaObjectC& view, const char* key) {
    return valuesOf(view.findChild(str(key)));
}

}  // namespace

TEST(FeatureScale, ExtrudedBodiesScaleTheirExtentAndRevolutionsKeepTheirAngle) {
    struct caseS {
        const char* text;
        std::vector<double> param;
    };
    const caseS cases[] = {
        {"BASE { TYP { EXTRUDE } PARAM { 10 1 0 } }", {20, 1, 0}},
        {"CUT { TYP { EXTRUDE } PARAM { 10 1 } }", {20, 0, 0}},
        {"BASE { TYP { ROTATE } PARAM { 90 0 0 } }", {90, 0, 0}},
        {"CUT { PARAM { 10 0 1 } }", {10, 0, 1}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        // Through the items and through the typed view the class's scale
        // runs once; a plain feature view moves the generic content only.
        for (int way = 0; way < 3; ++way) {
            std::string items = std::string("ITEMS { ") + c.text + " }";
            metaObjectC tree = parsed(items.c_str());
            metaTreePtrT item = tree.getTreePtr().getFirstChild();
            int answer = way == 0   ? m3dPartItemsC(tree.getTreePtr(), 0).scale(2.0)
                         : way == 1 ? m3dFeatGenC(item, 0).scale(2.0)
                                    : m3dFeatCutC(item, 0).scale(2.0);
            EXPECT_EQ(answer, 1);
            std::vector<double> original = childValues(metaObjectC(parsed(c.text).getTreePtr(), 0), "PARAM");
            EXPECT_EQ(childValues(metaObjectC(item, 0), "PARAM"), way == 1 ? original : c.param) << "way " << way;
        }
    }
    // A body's transform is the generic one: its extent stays.
    metaObjectC tree = parsed("BASE { TYP { EXTRUDE } PARAM { 10 1 0 } }");
    EXPECT_EQ(m3dFeatBaseC(tree.getTreePtr(), 0).transform(kShiftX5), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()), "BASE { TYP { EXTRUDE } PARAM { 10 1 0 } }");
    EXPECT_EQ(m3dFeatBaseC(tree.getTreePtr(), 0).transform(nullptr), 0);
}

TEST(FeatureScale, AnnotationSetsComeBeforeTheAlternateHistory) {
    const char* text =
        "FOEFEAT { HISTORY { SCALEPROBE { NAME { \"history\" } } } "
        "ANNOTATIONSETS { SCALEPROBE { NAME { \"sets\" } } } }";
    metaObjectC tree = parsed(text);
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    probeCalls.clear();
    EXPECT_EQ(feature.scale(2.0), 1);
    EXPECT_EQ(feature.transform(kShiftX5), 1);
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"scale sets", "scale history", "transform sets",
                                                    "transform history"}));

    // A body runs the same step first; a feature without either child
    // stays as it is and gains nothing.
    metaObjectC body = parsed("BASE { TYP { EXTRUDE } PARAM { 1 0 0 } HISTORY { SCALEPROBE { NAME { \"h\" } } } }");
    probeCalls.clear();
    m3dFeatBaseC(body.getTreePtr(), 0).scale(3.0);
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"scale h"}));
    metaObjectC bare = parsed("SWEEP { NAME { \"W\" } }");
    EXPECT_EQ(m3dFeatSweepC(bare.getTreePtr(), 0).scale(2.0), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()), "SWEEP { NAME { \"W\" } }");
}

TEST(FeatureScale, ItemsDispatchByKeyAndSketchesFollowWhileForeignFeaturesStay) {
    const char* text =
        "ITEMS { PLANE { NAME { \"P\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } "
        "SKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } } "
        "FOEFEAT { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } PARAM { 4 0 0 } } "
        "BASE { TYP { EXTRUDE } PARAM { 4 0 0 } } }";
    metaObjectC tree = parsed(text);
    auto translation = [&](int index) {
        std::vector<double> m = childValues(metaObjectC(tree.getChildAt(index), 0), "MAT");
        return m.size() == 16 ? std::vector<double>{m[12], m[13], m[14]} : std::vector<double>{};
    };
    EXPECT_EQ(m3dPartItemsC(tree.getTreePtr(), 0).scale(2.0), 1);
    EXPECT_EQ(translation(0), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(translation(1), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(translation(2), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(childValues(metaObjectC(tree.getChildAt(2), 0), "PARAM"), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(childValues(metaObjectC(tree.getChildAt(3), 0), "PARAM"), (std::vector<double>{8, 0, 0}));

    // A plain feature view over a plane or a sketch does not forward scale
    // and transform by key: the typed view does.
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(0), 0).scale(0.5), 1);
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(1), 0).transform(kShiftX5), 1);
    EXPECT_EQ(translation(0), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(translation(1), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(m3dPlaneC(tree.getChildAt(0), 0).scale(0.5), 1);
    EXPECT_EQ(m3dSketchC(tree.getChildAt(1), 0).transform(kShiftX5), 1);
    EXPECT_EQ(translation(0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(translation(1), (std::vector<double>{7, 4, 6}));
    // A foreign feature has no class: only the generic step, which finds
    // nothing to do.
    EXPECT_EQ(m3dFeatGenC(tree.getChildAt(2), 0).scale(2.0), 1);
    EXPECT_EQ(translation(2), (std::vector<double>{1, 2, 3}));
}

TEST(FeatureScale, BlendsScaleTheirValuesAndMoveTheirReferenceSurfaces) {
    const char* text =
        "BLEND { BLENDCHAMFER { BLENDCHAMFEROFF1 { 1 } BLENDCHAMFEROFF2 { 2 } } "
        "BLENDSEL { BLENDFACES { BLENDSURREF { POINT3D { 1 2 3 } VEC3D { 1 0 0 } } } "
        "BLENDFACESINTER { BLENDSURREF { POINT3D { 1 0 0 } VEC3D { 0 2 0 } } } } }";
    metaObjectC tree = parsed(text);
    m3dFeatBlendC blend(tree.getTreePtr(), 0);
    EXPECT_EQ(blend.scale(3.0), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "BLEND { BLENDCHAMFER { BLENDCHAMFEROFF1 { 3 } BLENDCHAMFEROFF2 { 6 } } "
              "BLENDSEL { BLENDFACES { BLENDSURREF { POINT3D { 3 6 9 } VEC3D { 1 0 0 } } } "
              "BLENDFACESINTER { BLENDSURREF { POINT3D { 3 0 0 } VEC3D { 0 2 0 } } } } }");

    // A transform moves the points, turns the directions without
    // normalising them and keeps the offsets.
    const double quarterTurnThenShift[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    EXPECT_EQ(blend.transform(quarterTurnThenShift), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "BLEND { BLENDCHAMFER { BLENDCHAMFEROFF1 { 3 } BLENDCHAMFEROFF2 { 6 } } "
              "BLENDSEL { BLENDFACES { BLENDSURREF { POINT3D { -1 3 9 } VEC3D { 0 1 0 } } } "
              "BLENDFACESINTER { BLENDSURREF { POINT3D { 5 3 0 } VEC3D { -2 0 0 } } } } }");

    // A blend with neither record gains a round of radius 0; a reference
    // surface moved by a translation keeps its direction.
    metaObjectC bare = parsed("BLEND { ANNOTATIONSETS { SCALEPROBE { NAME { \"s\" } } } }");
    probeCalls.clear();
    m3dFeatBlendC(bare.getTreePtr(), 0).scale(2.0);
    EXPECT_EQ(textOf(bare.getTreePtr()),
              "BLEND { ANNOTATIONSETS { SCALEPROBE { NAME { \"s\" } } } BLENDROUND { BLENDROUNDRAD { 0 } } BLENDSEL }");
    EXPECT_TRUE(probeCalls.empty());
    metaObjectC surface = parsed("BLENDSURREF { POINT3D { 1 0 0 } VEC3D { 1 0 0 } }");
    m3dBlendRefSurfaceC(surface.getTreePtr(), 0).transform(kShiftX5);
    EXPECT_EQ(textOf(surface.getTreePtr()), "BLENDSURREF { POINT3D { 6 0 0 } VEC3D { 1 0 0 } }");
}

TEST(FeatureScale, RotationMatrixTurnsRowVectorsAboutTheAxis) {
    auto apply = [](const std::array<double, 16>& m, double x, double y, double z) {
        return std::array<double, 3>{x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9],
                                     x * m[2] + y * m[6] + z * m[10]};
    };
    auto isClose = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-12) return false;
        return true;
    };
    std::array<double, 16> unit = rotationMatrix(0, 0, 1, 90);
    EXPECT_TRUE(isClose(apply(unit, 1, 0, 0), {0, 1, 0}));
    EXPECT_EQ(rotationMatrix(0, 0, 2, 90), unit);
    EXPECT_TRUE(isClose(apply(rotationMatrix(1, 0, 0, 90), 0, 1, 0), {0, 0, 1}));
    EXPECT_TRUE(isClose(apply(rotationMatrix(0, 1, 0, 90), 0, 0, 1), {1, 0, 0}));
    double out[16];
    rotationMatrix(0, 0, 1, 90, out);
    EXPECT_EQ(std::vector<double>(out, out + 16), std::vector<double>(unit.begin(), unit.end()));
    EXPECT_EQ(out[15], 1.0);
    EXPECT_EQ(out[12] + out[13] + out[14] + out[3] + out[7] + out[11], 0.0);

    // Without an axis there is nothing to turn about: the identity.
    std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(rotationMatrix(0, 0, 0, 90), identity);
}
