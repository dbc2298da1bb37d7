// Face annotations on a 10 x 10 x 10 block: colours as face styles named
// after them, texts as PMI texts on coordinate systems grouped under one
// name.
#include <gtest/gtest.h>

#include <cmath>

#include "annotationSets.h"
#include "engineTestHelpers.h"
#include "m3dAnnotation.h"
#include "mRuntimeClass.h"
#include "partBuildFixture.h"

using setoolstest::logHas;

namespace {

// A 10 x 10 square extruded by 10, so the block spans 0 to 10 on every axis.
const char* const kBlock =
    "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
    "LINE { POINT { 0 0 } POINT { 10 0 } } LINE { POINT { 10 0 } POINT { 10 10 } } LINE { POINT { 10 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } } ";

// kFront is a point on the face y = 0 with its outward normal -y; kTop lies on z = 10 facing +z.
const char* const kFront = "POINT3D { 5 0 5 } VEC3D { 0 -1 0 }";
const char* const kTop = "POINT3D { 5 5 10 } VEC3D { 0 0 1 }";

// number selects a double property set from value; otherwise a string property set from text.
struct propertyS {
    const char* name;
    bool number;
    double value;
    const char* text;
};

// The "FACD" text of an instance with the properties.
mzComStringC instanceText(const char* className, const std::vector<propertyS>& properties) {
    // Each property is looked up in the instance's list by name and by the type key of its kind,
    // then set; properties not listed are left unset.
    mRCClassInstanceC instance = mRCClassInstanceC::create(1);
    instance.setName(className);
    mRCClassInstancePropertiesC list = instance.getProperties();
    for (const auto& p : properties) {
        if (p.number)
            mRCClassInstanceDoublePropertyC(list.findProperty(metatest::str(p.name), mRCClassInstanceDoublePropertyC::typeKey()).getTreePtr(), 0)
                .setValue(p.value);
        else
            mRCClassInstanceStringPropertyC(list.findProperty(metatest::str(p.name), mRCClassInstanceStringPropertyC::typeKey()).getTreePtr(), 0)
                .setValue(metatest::str(p.text));
    }
    return instance.getText(1, 0);
}

struct annotationS {
    const char* where;
    mzComStringC facd;
};

class annotationSetsTestC : public buildtest::partBuildFixtureC {
protected:
    // The block with the sets ("<key> { ANNOTATIONFACE { <where> } ... }"),
    // built; their texts put in afterwards.
    void block(const std::vector<std::pair<std::string, std::vector<annotationS>>>& sets, const std::string& more = "") {
        std::string text = std::string(kBlock) + more + " ANNOTATIONSETS { ";
        for (const auto& s : sets) {
            text += s.first + " { ";
            for (const auto& a : s.second) text += std::string("ANNOTATIONFACE { ") + a.where + " } ";
            text += "} ";
        }
        build(text + "}");
        m3dAnnotationSetsC all(tree.findChild(metatest::str("ANNOTATIONSETS")), 0);
        for (size_t i = 0; i < sets.size(); ++i) {
            m3dAnnotationSetC set = all.getAt(int(i));
            for (size_t k = 0; k < sets[i].second.size(); ++k) set.getAt(int(k)).setFacd(sets[i].second[k].facd);
        }
        run();
        clearJournal();
    }
    void annotate() { run("ANNOTATIONSETS"); }
    // Returns the id of the first plane face whose plane holds the point, that is, where (p - o) .
    // n is within 1e-9; for example (5, 0, 5) lies on the front face y = 0. Returns -1 if no plane
    // face holds it.
    long faceIdAt(double x, double y, double z) {
        for (const auto& f : body().faces)
            if (f.surface == sestandin::seFaceS::surfaceE::plane && std::fabs(sestandin::dot(sestandin::seVec3{x, y, z} - f.frame.o, f.frame.n)) < 1e-9)
                return f.id;
        return -1;
    }
    // Index of the style in the document's list, or -1.
    long styleNamed(const std::wstring& name) {
        for (size_t i = 0; i < model().faceStyles.size(); ++i)
            if (model().faceStyles[i].name == name) return long(i);
        return -1;
    }
};

// The style name the colour is expected to produce: G is 128, and R and B, not given in green(),
// appear as 0.
const wchar_t* const kGreen = L"RGB(0.000000,128.000000,0.000000)";

mzComStringC green() { return instanceText("SYS_FaceAttributeColor", {{"G", true, 128, nullptr}}); }

TEST_F(annotationSetsTestC, ColourMakesItsStyleFromTheBaseStyleAndPutsItOnTheFace) {
    block({{"ANNOTATIONSETFACE", {{kFront, green()}}}});
    annotate();
    long style = styleNamed(kGreen);
    ASSERT_GE(style, 0);
    const auto& s = model().faceStyles[size_t(style)];
    EXPECT_EQ(s.parent, L"Default");
    // Four colour entries, each with the same green, in the member order given below.
    ASSERT_EQ(s.colours.size(), 4u);
    const long order[4] = {1610678335, 1610678331, 1610678337, 1610678333};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.colours[size_t(i)].first, order[i]);
        EXPECT_EQ(s.colours[size_t(i)].second, (std::vector<float>{0.0f, 128.0f, 0.0f}));
    }
    // The front face now carries the new style.
    EXPECT_EQ(model().styleOfFace(faceIdAt(5, 0, 5)), style);
    auto doc = callsOf(L"PartDocument");
    EXPECT_EQ(std::count_if(doc.begin(), doc.end(), [](const std::wstring& l) { return l.rfind(L"GetFaceStyle method(1, ", 0) == 0; }), 1);
    auto body = callsOf(L"Body");
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back().rfind(L"SetFacesStyle method(1, ", 0), 0u) << body.back();
}

TEST_F(annotationSetsTestC, OneStylePerColourAlsoWhenTheDocumentHasItAlready) {
    block({{"ANNOTATIONSETFACE", {{kFront, green()}, {kTop, green()}}}});
    annotate();
    // Both faces share one new style beside the existing first one, at index 1.
    EXPECT_EQ(model().faceStyles.size(), 2u);
    EXPECT_EQ(model().styleOfFace(faceIdAt(5, 0, 5)), 1);
    EXPECT_EQ(model().styleOfFace(faceIdAt(5, 5, 10)), 1);

    block({{"ANNOTATIONSETFACE", {{kFront, green()}}}});
    // A style of that name already in the document is reused: no Add call reaches FaceStyles and
    // the face gets index 1.
    sestandin::seFaceStyleS existing;
    existing.name = kGreen;
    model().faceStyles.push_back(existing);
    annotate();
    EXPECT_EQ(model().faceStyles.size(), 2u);
    EXPECT_TRUE(callsOf(L"FaceStyles").size() > 0);
    for (const auto& line : callsOf(L"FaceStyles")) EXPECT_NE(line.rfind(L"Add", 0), 0u) << line;
    EXPECT_EQ(model().styleOfFace(faceIdAt(5, 0, 5)), 1);
}

TEST_F(annotationSetsTestC, NothingIsColouredWithoutSetsNumbersOrFaceSets) {
    block({});
    annotate();
    EXPECT_TRUE(logHas("AnnotationSets found: 0"));
    // An instance without properties gives no colour, and an edge set does not colour faces, so
    // only the first style remains and Body is never called.
    block({{"ANNOTATIONSETFACE", {{kFront, instanceText("SYS_FaceAttributeColor", {})}}},
           {"ANNOTATIONSETEDGE", {{kTop, green()}}}});
    annotate();
    EXPECT_EQ(model().faceStyles.size(), 1u);
    EXPECT_TRUE(model().faceStyleOfFace.empty());
    EXPECT_TRUE(callsOf(L"Body").empty());
}

class faceTextTestC : public annotationSetsTestC {
protected:
    void text(const std::string& more = "") {
        block({{"ANNOTATIONSETFACE", {{kFront, instanceText("sys_faceattributetext", {{"TEXT", false, 0, "Thread side"}})}}}},
              more);
        annotate();
    }
};

TEST_F(faceTextTestC, TextStandsOnAHiddenSystemAlongTheNormal) {
    // The box's diagonal is 10 (a 6, 8, 10 triangle), and the expected offset below is -5, half of
    // it, as -0.5 is expected without a box.
    text("BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 6 8 0 } } }");
    ASSERT_EQ(model().coordinateSystems.size(), 2u);
    const auto& cs = model().coordinateSystems[1];
    const double r = 1 / std::sqrt(2.0);
    // x is the front normal (0, -1, 0); y is (1, 1, 1) minus its part along x, (1, 0, 1),
    // normalised to (r, 0, r); z = x cross y = (-r, 0, r); the last row is the face point (5, 0,
    // 5).
    const double expected[16] = {0, -1, 0, 0, r, 0, r, 0, -r, 0, r, 0, 5, 0, 5, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(cs.m[i], expected[i], 1e-12) << i;
    EXPECT_FALSE(cs.visible);
    auto planes = callsOf(L"RefPlanes");
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0], std::wstring(L"AddNormalToCurve method(CoordinateSystem ") + cs.name + L" axis2, 14, CoordinateSystem " +
                             cs.name + L", 14, 1, missing)");
    ASSERT_EQ(model().pmiTexts.size(), 1u);
    const auto& t = model().pmiTexts[0];
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(t.text, L"Thread side");
    // The text stands on the newest reference plane, which is hidden.
    EXPECT_EQ(t.plane, int(model().refPlanes.size() - 1));
    EXPECT_FALSE(model().refPlanes.back().visible);
    ASSERT_EQ(t.attach.size(), 1u);
    EXPECT_TRUE(t.attach[0].flag);
    EXPECT_EQ(t.positionKind, 1);
    ASSERT_EQ(t.position.size(), 3u);
    EXPECT_NEAR(t.position[0], 0, 1e-12);
    EXPECT_NEAR(t.position[1], 5, 1e-12);
    EXPECT_NEAR(t.position[2], 0, 1e-12);
    ASSERT_EQ(t.offset.size(), 3u);
    EXPECT_NEAR(t.offset[1], -5, 1e-12);
    ASSERT_EQ(model().groups.size(), 1u);
    EXPECT_EQ(model().groups[0].name, L"PMI csys 1");
    EXPECT_EQ(model().groups[0].members, (std::vector<std::wstring>{L"CoordinateSystem " + cs.name}));
}

TEST_F(faceTextTestC, WithoutBoxTheOffsetIsHalfTheNormal) {
    text();
    ASSERT_EQ(model().pmiTexts.size(), 1u);
    EXPECT_NEAR(model().pmiTexts[0].offset[1], -0.5, 1e-12);
    EXPECT_NEAR(model().pmiTexts[0].position[1], 0.5, 1e-12);
}

TEST_F(faceTextTestC, WithoutBaseSystemNoTextIsBuilt) {
    block({{"ANNOTATIONSETFACE", {{kFront, instanceText("sys_faceattributetext", {{"Text", false, 0, "x"}})}}}});
    // Renaming the first system leaves no base system, so the text is logged as not built and no
    // group is made.
    model().coordinateSystems[0].name = L"Origin";
    annotate();
    EXPECT_TRUE(logHas("base_csys not found sys_faceattributetext could not be constructed"));
    EXPECT_TRUE(model().pmiTexts.empty());
    EXPECT_TRUE(model().groups.empty());
}

TEST_F(faceTextTestC, GroupTakesTheFirstFreeNumber) {
    block({{"ANNOTATIONSETFACE", {{kFront, instanceText("sys_faceattributetext", {{"text", false, 0, "x"}})}}}});
    // Groups 1 and 3 already exist, so the first free number is 2.
    for (const wchar_t* name : {L"PMI csys 1", L"PMI csys 3"}) {
        sestandin::seGroupS g;
        g.name = name;
        model().groups.push_back(g);
    }
    annotate();
    ASSERT_EQ(model().groups.size(), 3u);
    EXPECT_EQ(model().groups[2].name, L"PMI csys 2");
}

}  // namespace

namespace {

// The PMI system's x axis is the direction; its y axis is (1, 1, 1) made
// perpendicular to it, or (0, 0, 1) so made where (1, 1, 1) is parallel or
// opposite to it; a zero direction gives no system.
TEST_F(annotationSetsTestC, ThePmiSystemTurnsAwayFromADirectionAlongTheDiagonal) {
    // Only built, not run: the calls go straight to createPmiCoordinateSystem on the document.
    build(kBlock);
    const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0);
    struct caseS {
        vectorC3d<double> direction;
        double x[3], y[3];
    };
    // Case 1: (1, 1, 1) . (0, -1, 0) = -1, leaving (1, 0, 1). For (1, 1, 1) and its opposite, (0,
    // 0, 1) is used instead: removing its part along x leaves (-1/3, -1/3, 2/3), which normalises
    // to (-r6, -r6, 2 r6).
    const caseS cases[] = {
        {{0, -2, 0}, {0, -1, 0}, {r2, 0, r2}},
        {{1, 1, 1}, {r3, r3, r3}, {-r6, -r6, 2 * r6}},
        {{-3, -3, -3}, {-r3, -r3, -r3}, {-r6, -r6, 2 * r6}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.direction.x);
        const size_t before = model().coordinateSystems.size();
        seCom::dispatchPtrT system;
        createPmiCoordinateSystem(system, document, nullptr, nullptr, {1, 2, 3}, c.direction);
        ASSERT_TRUE(system);
        ASSERT_EQ(model().coordinateSystems.size(), before + 1);
        const double* m = model().coordinateSystems.back().m;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i], c.x[i], 1e-12) << i;
            EXPECT_NEAR(m[4 + i], c.y[i], 1e-12) << i;
        }
        // z completes a right-handed frame at the point.
        EXPECT_NEAR(m[8], c.x[1] * c.y[2] - c.x[2] * c.y[1], 1e-12);
        EXPECT_NEAR(m[9], c.x[2] * c.y[0] - c.x[0] * c.y[2], 1e-12);
        EXPECT_NEAR(m[10], c.x[0] * c.y[1] - c.x[1] * c.y[0], 1e-12);
        // The point's x and z sit in m[12] and m[14].
        EXPECT_EQ(m[12], 1);
        EXPECT_EQ(m[14], 3);
    }
    const size_t before = model().coordinateSystems.size();
    seCom::dispatchPtrT none;
    // A zero direction yields a null system and adds nothing.
    createPmiCoordinateSystem(none, document, nullptr, nullptr, {1, 2, 3}, {0, 0, 0});
    EXPECT_FALSE(none);
    EXPECT_EQ(model().coordinateSystems.size(), before);
}

}  // namespace
