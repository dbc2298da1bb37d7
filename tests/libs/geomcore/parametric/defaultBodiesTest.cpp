// The feature factory and the default bodies of the eight kinds, as the CAD
// stand-in records and keeps them.
#include "partFamilyFixture.h"

using namespace familytest;

namespace {

// Lists of text lines, compared as whole lists by EXPECT_EQ so that both order and count are
// checked.
typedef std::vector<std::wstring> linesT;

// Fixture helpers that turn journal entries, a profile's lines and a model's dimensions into text
// lines for whole-list comparison.
class DefaultBodies : public familyFixtureC {
protected:
    // "member(args)" of the journal entries of those members, in order.
    linesT trace(const linesT& members) {
        // Keeps the journal order across all the listed members, so the order between different
        // members is checked too; each argument prints as its value or as "missing".
        linesT out;
        for (const auto& e : seJournalC::instance().entries()) {
            if (std::find(members.begin(), members.end(), e.member) == members.end()) continue;
            std::wstring line = e.member + L"(";
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i) line += L", ";
                line += e.args[i].missing ? L"missing" : e.args[i].value;
            }
            out.push_back(line + L")");
        }
        return out;
    }
    // The profile's line elements as "(x1, y1)-(x2, y2)".
    static linesT linesOf(const sestandin::seProfileS& p) {
        linesT out;
        for (const auto& e : p.elements) {
            // Arcs and other non-line elements are skipped, which is why a sphere's profile shows
            // only its axis line.
            if (e.kind != sestandin::seElement2dS::kindE::line) continue;
            wchar_t text[120];
            // %g prints 3.0 as "3" and -3.0 as "-3", matching the expected strings.
            swprintf(text, 120, L"(%g, %g)-(%g, %g)", e.x1, e.y1, e.x2, e.y2);
            out.push_back(text);
        }
        return out;
    }
    static linesT dimensionsOf(const sestandin::sePartModelS& m) {
        linesT out;
        for (const auto& d : m.dimensions) {
            wchar_t text[160];
            // One "name value shown|hidden" line per dimension, in model order.
            swprintf(text, 160, L"%ls %g %ls", d.name.c_str(), d.value, d.displayed ? L"shown" : L"hidden");
            out.push_back(text);
        }
        return out;
    }
};

// A creator that returns null; it only serves to check, by pointer, that Register puts it into
// both maps.
ISEFeature* probeCreator(const m3dParamFeatureInstanceC&, seCom::dispatchPtrT, seCom::dispatchPtrT) { return nullptr; }

}  // namespace

TEST_F(DefaultBodies, ConeCallsTheProfileRelationsDimensionsAndRevolveInOrder) {
    // One Cone "Tip 2" with measures 3 and 8, which become the dimensions Tip_2_R and Tip_2_H
    // below.
    metaObjectC tree = metatest::parsed(paramText({{"Tip 2", "Cone", {3, 8}, 2, {0, 0, 0}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    // The first three lines run (0,8)-(0,0)-(3,0)-(0,8), each end tied to the next start, which
    // closes the triangle. A fourth line over the height is added after End, is dimensioned and
    // joins the family, and only then becomes the axis of revolution.
    EXPECT_EQ(trace({L"AddByMatrix", L"Name", L"Visible", L"Axis", L"AddNormalToCurve", L"Add", L"AddKeypoint", L"End",
                     L"SetAxisOfRevolution", L"AddGround", L"AddLength", L"DisplayDimension", L"AddFamilyVariable",
                     L"Item", L"FeatureName"}),
              (linesT{L"AddByMatrix([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])", L"Name(\"Tip 2 csys\")",
                      L"Visible(false)", L"Axis(2)",
                      L"AddNormalToCurve(CoordinateSystem Tip 2 csys axis2, 14, CoordinateSystem Tip 2 csys, 9, 0, missing)",
                      L"Visible(false)", L"Add()", L"Add(RefPlane RefPlane_4)", L"Visible(false)", L"Add(0, 8, 0, 0)",
                      L"Add(0, 0, 3, 0)", L"AddKeypoint(Line2d 1, 1, Line2d 2, 0, -1)", L"Add(3, 0, 0, 8)",
                      L"AddKeypoint(Line2d 2, 1, Line2d 3, 0, -1)", L"AddKeypoint(Line2d 3, 1, Line2d 1, 0, -1)", L"End(1)",
                      L"Add(0, 8, 0, 0)", L"Add(0, 0)", L"AddGround(Point2d 1, missing)",
                      L"AddLength(Line2d 2)", L"AddLength(Line2d 1)", L"Name(\"Tip_2_R\")", L"Name(\"Tip_2_H\")",
                      L"DisplayDimension(true)", L"DisplayDimension(true)", L"AddFamilyVariable(Dimension Tip_2_R)",
                      L"AddFamilyVariable(Dimension Tip_2_H)", L"SetAxisOfRevolution(Line2d 4)", L"Item(1)", L"Item(1)",
                      L"FeatureName(\"Tip 2\")"}));
    linesT revolve = argsOf(L"AddFiniteRevolvedProtrusion");
    ASSERT_EQ(revolve.size(), 1u);
    // The revolve turns about Line2d 4 through 6.2831853071795862, which is 2π, a full turn.
    EXPECT_NE(revolve[0].find(L"Line2d 4, 1, 13, 2, 6.2831853071795862, null object, 1, 44, 44, 0, null object, 1"),
              std::wstring::npos)
        << narrow(revolve[0]);

    const auto& m = modelOf(part);
    ASSERT_EQ(m.features.size(), 1u);
    EXPECT_EQ(m.features[0].name, L"Tip 2");
    EXPECT_TRUE(m.features[0].revolved());
    EXPECT_EQ(dimensionsOf(m), (linesT{L"Tip_2_R 3 shown", L"Tip_2_H 8 shown"}));
    // One family column each for R and H.
    EXPECT_EQ(m.family.columns.size(), 2u);
    // The coordinate system's name brought its six placement variables.
    int placement = 0;
    // rfind with position 0 is a starts-with test; the spaces in "Tip 2 csys" became underscores
    // in the variable names.
    for (const auto& v : m.variables) placement += v.first.rfind(L"Tip_2_csys_", 0) == 0;
    EXPECT_EQ(placement, 6);
}

TEST_F(DefaultBodies, EachKindDrawsItsProfileAndExposesItsDimensions) {
    // The expected profile lines, dimension lines, family column count and revolved flag; revolved
    // kinds also check side and angle, extruded kinds check distance instead.
    struct caseS {
        featureS feature;
        linesT lines;
        linesT dimensions;
        size_t columns;
        bool revolved;
        long side;
        double angle;
    };
    const double full = 6.283185307179586;
    // Cube 6 draws a square of ±3. TruncatedCone {5, 2, 9} has radius 5 at the bottom, 2 at the
    // top, and height 9. Sphere 4 shows a dimension of 8. TorusSegment's 45 gives π/4, while Torus
    // ignores it and turns fully. Cuboid {6, 4, 2} draws ±3 by ±2 and extrudes 2.
    const caseS cases[] = {
        {{"Box", "Cube", {6}}, {L"(3, 3)-(-3, 3)", L"(-3, 3)-(-3, -3)", L"(-3, -3)-(3, -3)", L"(3, -3)-(3, 3)"}, {}, 0, false, 0, 0},
        {{"Cap", "TruncatedCone", {5, 2, 9}},
         {L"(2, 9)-(0, 9)", L"(0, 9)-(0, 0)", L"(0, 0)-(5, 0)", L"(5, 0)-(2, 9)"}, {}, 0, true, 2, full},
        {{"Ball", "Sphere", {4}}, {L"(0, -4)-(0, 4)"}, {L"Ball_R 8 shown"}, 1, true, 2, full},
        {{"Pin", "Cylinder", {2, 5}},
         {L"(2, 5)-(0, 5)", L"(0, 5)-(0, 0)", L"(0, 0)-(2, 0)", L"(2, 0)-(2, 5)"}, {L"Pin_H 5 shown", L"Pin_R 2 shown"}, 2, true, 2, full},
        {{"Ring", "TorusSegment", {2, 7, 45}}, {}, {}, 0, true, 1, 0.7853981633974483},
        {{"Ring", "Torus", {2, 7, 45}}, {}, {}, 0, true, 1, full},
        {{"Block A", "Cuboid", {6, 4, 2}},
         {L"(3, 2)-(-3, 2)", L"(-3, 2)-(-3, -2)", L"(-3, -2)-(3, -2)", L"(3, -2)-(3, 2)"}, {L"Block_A_T 4 shown", L"Block_A_B 6 shown"}, 3, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feature.type);
        metaObjectC tree = metatest::parsed(paramText({c.feature}).c_str());
        seCom::dispatchPtrT part = buildDefaults(tree);
        const auto& m = modelOf(part);
        ASSERT_EQ(m.features.size(), 1u);
        const auto& f = m.features[0];
        EXPECT_EQ(f.name, std::wstring(c.feature.name.begin(), c.feature.name.end()));
        EXPECT_EQ(f.revolved(), c.revolved);
        ASSERT_EQ(f.profiles.size(), 1u);
        // The feature stores an index into the model's profiles.
        const auto& p = m.profiles[size_t(f.profiles[0])];
        EXPECT_EQ(linesOf(p), c.lines);
        EXPECT_EQ(dimensionsOf(m), c.dimensions);
        EXPECT_EQ(m.family.columns.size(), c.columns);
        if (c.revolved) {
            EXPECT_EQ(f.side, c.side);
            EXPECT_DOUBLE_EQ(f.angle, c.angle);
        } else {
            // The extrusion depth is the third measure when there is one (Cuboid: 2), otherwise
            // the first (Cube: 6).
            EXPECT_DOUBLE_EQ(f.distance, c.feature.measures.size() > 2 ? c.feature.measures[2] : c.feature.measures[0]);
        }
    }
}

TEST_F(DefaultBodies, TheSphereAndCylinderRelationsAndTheTorusAxis) {
    metaObjectC sphere = metatest::parsed(paramText({{"Ball", "Sphere", {4}}}).c_str());
    buildDefaults(sphere);
    EXPECT_EQ(argsOf(L"AddByCenterStartEnd"), (linesT{L"0, 0, 0, -4, 0, 4"}));
    EXPECT_EQ(argsOf(L"AddKeypoint"), (linesT{L"Arc2d 1, 2, Line2d 2, 1, -1", L"Arc2d 1, 1, Line2d 2, 0, -1"}));
    EXPECT_EQ(argsOf(L"AddVertical"), (linesT{L"Line2d 2, 2, Point2d 1, 0, missing"}));
    EXPECT_EQ(argsOf(L"SetAxisOfRevolution"), (linesT{L"Line2d 2"}));

    metaObjectC cylinder = metatest::parsed(paramText({{"Pin", "Cylinder", {2, 5}}}).c_str());
    buildDefaults(cylinder);
    EXPECT_EQ(argsOf(L"AddDistanceBetween"),
              (linesT{L"Line2d 1, 2, 5, 0, false, Line2d 3, 0, 0, 0, false", L"Line2d 2, 0, 5, 0, false, Line2d 4, 2, 0, 0, false"}));
    EXPECT_EQ(argsOf(L"AddColinear"), (linesT{L"Line2d 2, Line2d 5, missing"}));
    EXPECT_EQ(argsOf(L"AddPerpendicular").size(), 3u);

    metaObjectC torus = metatest::parsed(paramText({{"Ring", "Torus", {2, 7}}}).c_str());
    buildDefaults(torus);
    linesT circles = argsOf(L"Add");
    // The torus's measures 7 and 2 appear together in one Add call as "7, 0, 2".
    EXPECT_NE(std::find(circles.begin(), circles.end(), L"7, 0, 2"), circles.end());
    EXPECT_NE(std::find(circles.begin(), circles.end(), L"0, 0, 0, 0.01"), circles.end());
}

// The cone and the cylinder take their revolution axis at the revolve,
// after their dimensions joined the family; the sphere takes it from its
// line at once, before the line's relations.
TEST_F(DefaultBodies, TheRevolutionAxisIsTakenWhereEachKindNeedsIt) {
    struct caseS {
        featureS feature;
        std::wstring axisLine;
        bool atOnce;
    };
    const caseS cases[] = {
        {{"Tip", "Cone", {3, 8}, 0, {}}, L"Line2d 4", false},
        {{"Pin", "Cylinder", {2, 5}, 0, {}}, L"Line2d 5", false},
        {{"Ball", "Sphere", {4}, 0, {}}, L"Line2d 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feature.type);
        metaObjectC tree = metatest::parsed(paramText({c.feature}).c_str());
        buildDefaults(tree);
        const auto entries = seJournalC::instance().entries();
        // Index of the first or last journal entry for a member, or -1 if there is none.
        auto first = [&](const wchar_t* member) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].member == member) return long(i);
            return -1L;
        };
        auto last = [&](const wchar_t* member) {
            for (size_t i = entries.size(); i > 0; --i)
                if (entries[i - 1].member == member) return long(i - 1);
            return -1L;
        };
        EXPECT_EQ(argsOf(L"SetAxisOfRevolution"), (linesT{c.axisLine}));
        long axis = first(L"SetAxisOfRevolution"), revolve = first(L"AddFiniteRevolvedProtrusion");
        long family = last(L"AddFamilyVariable"), relation = first(L"AddKeypoint");
        ASSERT_GE(axis, 0);
        ASSERT_GE(family, 0);
        // If there were no revolve, its -1 would fail this check, since axis is at least 0.
        EXPECT_LT(axis, revolve);
        if (c.atOnce) {
            EXPECT_LT(axis, relation);
            EXPECT_LT(axis, family);
        } else {
            EXPECT_GT(axis, family);
            // The cone has no AddColinear, so last returns -1 and any axis index passes.
            EXPECT_GT(axis, last(L"AddColinear"));  // the cylinder's axis relation comes first (none for the cone)
        }
        // The revolve turns about the axis taken.
        linesT revolves = argsOf(L"AddFiniteRevolvedProtrusion");
        ASSERT_EQ(revolves.size(), 1u);
        // The revolve's arguments begin with the axis line that was taken.
        EXPECT_NE(revolves[0].find(c.axisLine + L", 1, 13, 2, "), std::wstring::npos) << narrow(revolves[0]);
    }
}

TEST_F(DefaultBodies, TheCuboidDepthJoinsOnlyAsAnExtentAndNeedsADimension) {
    metaObjectC tree = metatest::parsed(paramText({{"Block A", "Cuboid", {6, 4, 2}}}).c_str());
    // Type 1 (an extent): the depth is the third column and reads its name
    // from the body.
    seCom::dispatchPtrT part = buildDefaults(tree);
    // Under the default dimension type, the depth joins the family as a third column of kind
    // featureDepth, named from the body: Block_A_FiniteDepth.
    auto& m = modelOf(part);
    ASSERT_EQ(m.family.columns.size(), 3u);
    EXPECT_EQ(m.family.columns[2].kind, sestandin::seFamilyColumnS::kindE::featureDepth);
    EXPECT_EQ(sestandin::featureDepthDimensionName(docOf(part), 0), L"Block_A_FiniteDepth");

    // With the dimension type reported as 2, the depth does not join the family, but the feature
    // is still named.
    answerDimensionType(2);
    seCom::dispatchPtrT notExtent = buildDefaults(tree);
    EXPECT_EQ(modelOf(notExtent).family.columns.size(), 2u);
    EXPECT_EQ(modelOf(notExtent).features[0].name, L"Block A");
    seJournalC::instance().clearFailures();

    struct caseS {
        int mode;
        bool refuse;
        HRESULT expected;
    };
    // Mode 1 throws E_FAIL, mode 2 throws E_INVALIDARG, and a refused QueryInterface on Dimension
    // throws E_POINTER, each as a _com_error from CreateDefaultFeatures.
    for (const caseS& c : {caseS{1, false, E_FAIL}, caseS{2, false, E_INVALIDARG}, caseS{0, true, E_POINTER}}) {
        sestandin::setFeatureDimensionsMode(c.mode);
        if (c.refuse) sestandin::seJournalC::instance().addFailure({L"Dimension", L"QueryInterface"});
        seCom::dispatchPtrT failed = newPart();
        try {
            FeatureFactoryC::instance().CreateDefaultFeatures(m3dParamDocumentC(tree.getTreePtr(), 0), failed);
            ADD_FAILURE() << c.mode;
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), c.expected);
        }
        // The body stands, unnamed; "_T" and "_B" joined.
        EXPECT_EQ(modelOf(failed).features.size(), 1u);
        // The body exists but is unnamed, with only the two columns: the error comes after "_T"
        // and "_B" joined and before the depth and the name.
        EXPECT_NE(modelOf(failed).features[0].name, L"Block A");
        EXPECT_EQ(modelOf(failed).family.columns.size(), 2u);
        // The mode and the failures are reset so that the next case, and the next test, start
        // clean.
        sestandin::setFeatureDimensionsMode(0);
        sestandin::seJournalC::instance().clearFailures();
    }
}

TEST_F(DefaultBodies, AFailingRelationKeepsWhatWasMadeAndEndsThePass) {
    metaObjectC tree = metatest::parsed(
        paramText({{"Box", "Cube", {6}}, {"Pin", "Cylinder", {2, 5}}}).c_str());
    seCom::dispatchPtrT part = newPart();
    // With AddKeypoint failing, the Cube's profile stops after two lines and CreateDefaultFeatures
    // throws.
    fail(L"Relations2d", L"AddKeypoint", E_FAIL, 1);
    EXPECT_THROW(FeatureFactoryC::instance().CreateDefaultFeatures(m3dParamDocumentC(tree.getTreePtr(), 0), part),
                 _com_error);
    const auto& m = modelOf(part);
    ASSERT_EQ(m.profiles.size(), 1u);
    EXPECT_EQ(m.profiles[0].elements.size(), 2u);  // the two lines before the failed tie
    EXPECT_TRUE(m.features.empty());              // the cylinder was not begun
    // The last coordinate system belongs to the Box; nothing was made for the Pin.
    EXPECT_EQ(m.coordinateSystems.back().name, L"Box csys");
}

TEST_F(DefaultBodies, TheFactoryMapsTheEightKindsExactlyAndBuildsEachFeatureOnce) {
    FeatureFactoryC& factory = FeatureFactoryC::instance();
    std::vector<std::string> kinds, instanceKinds;
    // The maps iterate in sorted key order, which is why the expected list is alphabetical.
    for (const auto& e : factory.defaultCreators) kinds.push_back(e.first.toStdString());
    for (const auto& e : factory.instanceCreators) instanceKinds.push_back(e.first.toStdString());
    const std::vector<std::string> eight{"Cone", "Cube", "Cuboid", "Cylinder", "Sphere", "Torus", "TorusSegment", "TruncatedCone"};
    EXPECT_EQ(kinds, eight);
    EXPECT_EQ(instanceKinds, eight);

    // Unknown kinds, also by letter case, are skipped without a word.
    metaObjectC tree = metatest::parsed(
        paramText({{"Pin", "cylinder", {1, 2}}, {"Nub", "Pyramid", {1}}, {"Cap", "Cone", {1, 2}}}).c_str());
    enginetest::clearLog();
    seCom::dispatchPtrT part = buildDefaults(tree);
    ASSERT_EQ(modelOf(part).features.size(), 1u);
    EXPECT_EQ(modelOf(part).features[0].name, L"Cap");
    EXPECT_FALSE(logHas("Creation Warning"));

    // A feature with two instances is built once, from its first.
    metaObjectC twice = metatest::parsed(paramText({{"Tip", "Cone", {3, 8}}, {"Other", "Cube", {1}}}).c_str());
    m3dParamDocumentC doc(twice.getTreePtr(), 0);
    // Adding reference 1 gives feature 0 a second instance; there are still two features, and the
    // first dimension is 3, from Tip's first measure.
    doc.getFeature(0).getInstanceReferences().append(1);
    seCom::dispatchPtrT once = buildDefaults(twice);
    ASSERT_EQ(modelOf(once).features.size(), 2u);
    EXPECT_EQ(modelOf(once).dimensions[0].value, 3);

    // Register replaces the entry of both maps.
    featureCreatorF original = factory.defaultCreators[mzComStringC("Sphere")];
    factory.Register(mzComStringC("Sphere"), &probeCreator);
    EXPECT_EQ(factory.defaultCreators[mzComStringC("Sphere")], &probeCreator);
    EXPECT_EQ(factory.instanceCreators[mzComStringC("Sphere")], &probeCreator);
    EXPECT_EQ(factory.defaultCreators.size(), 8u);
    factory.Register(mzComStringC("Sphere"), original);
}

TEST_F(DefaultBodies, FeatureExistsReadsEachNameAndPackDimensionKeepsAnEmptyReference) {
    metaObjectC tree = metatest::parsed(paramText({{"Cap", "Cone", {1, 2}}, {"Box", "Cube", {1}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    clearJournal();
    // "cap" is not found, so the name match is case-sensitive. Count is read three times for two
    // items: once before each position and once more, which ends the loop.
    EXPECT_FALSE(featureExists(mzComStringC("cap"), part));
    // The count is read before each position; items are asked with VT_INT.
    int countReads = 0, items = 0;
    for (const auto& e : seJournalC::instance().entries()) {
        if (e.objectClass != L"Features") continue;
        if (e.member == L"Count") ++countReads;
        if (e.member == L"Item") {
            ++items;
            ASSERT_EQ(e.args.size(), 1u);
            EXPECT_EQ(e.args[0].vt, VT_INT);
        }
    }
    EXPECT_EQ(countReads, 3);
    EXPECT_EQ(items, 2);
    EXPECT_TRUE(featureExists(mzComStringC("Box"), part));
    EXPECT_TRUE(featureExists(mzComStringC("Cap"), part));

    // Packing a null dispatch pointer still gives VT_DISPATCH, holding null.
    _variant_t empty = packDimension(seCom::dispatchPtrT());
    EXPECT_EQ(V_VT(&empty), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(&empty), nullptr);
}

// "Name" is read by name: a feature whose name cannot be read is none of
// the wanted ones.
TEST_F(DefaultBodies, AFeatureWhoseNameCannotBeReadIsNotFound) {
    metaObjectC tree = metatest::parsed(paramText({{"Box", "Cube", {1}, 0, {}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    // Every read of a feature's Name fails, so even the existing "Box" is not found; once the
    // failure is cleared it is found again.
    sestandin::seFailureS failure;
    failure.objectClass = L"Feature";
    failure.member = L"Name";
    seJournalC::instance().addFailure(failure);
    EXPECT_FALSE(featureExists(mzComStringC("Box"), part));
    seJournalC::instance().clearFailures();
    EXPECT_TRUE(featureExists(mzComStringC("Box"), part));
}
