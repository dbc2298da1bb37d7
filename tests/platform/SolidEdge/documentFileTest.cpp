// The CAD stand-in's document file: what a part's model keeps comes back
// when the file is read, and broken lines of a file are refused with the
// line they stand on.
#include <gtest/gtest.h>

#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

// Adds nothing to toolsFixtureC; the tests drive readDocumentText and writeDocumentText directly,
// and every text they read begins with the header "sedocument 1".
class DocumentFile : public toolsFixtureC {};

}  // namespace

TEST_F(DocumentFile, ModelLinesOfADocumentFileAreCheckedWhenRead) {
    // A file without its model has the default template's.
    sestandin::seDocumentStateS state;
    // One state and one error string serve every read in this test, so each read must replace what
    // the one before left.
    std::wstring error;
    // A header and a type alone read; the model comes from the default template, with three
    // reference planes and one coordinate system.
    ASSERT_TRUE(sestandin::readDocumentText(L"sedocument 1\ntype part\n", state, error)) << error;
    EXPECT_EQ(state.model.refPlanes.size(), 3u);
    EXPECT_EQ(state.model.coordinateSystems.size(), 1u);
    // One written with an empty model keeps it empty (a template may hold
    // no coordinate system).
    ASSERT_TRUE(sestandin::readDocumentText(L"sedocument 1\ntype part\nmodel 0 0 0\n", state, error)) << error;
    // The same state now holds empty lists, so the read replaced the template's items instead of
    // adding to them.
    EXPECT_TRUE(state.model.refPlanes.empty());
    EXPECT_TRUE(state.model.coordinateSystems.empty());

    // Each text breaks the file on one line after its type; what each breaks is not checked, only
    // that the read fails and names a line.
    const wchar_t* broken[] = {
        L"type draft\nmodel 0 0 0\n",
        L"type part\nrefplane \"A\" 1 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 0 0\nrefplane \"A\" 1 0 0 0 0 0 0 1 0 0\n",
        L"type part\nmodel 0 0 0\nrefplane \"A\" 2 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 0 0\ncoordinatesystem \"B\" 1 1 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 2 1 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 1 0\nelement line 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement spline 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement line 0 0 1 nan 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\naxis circle 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 1 0 0\nfeature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\n",
        L"type part\nmodel 1 0 0\nfeature bent \"F\" 13 2 5 44 1 0 0 0 0 0\n",
        L"type part\nmodel 1 0 0\nfeature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 2 0\n",
    };
    for (const wchar_t* body : broken) {
        // The header is prepended here, so every body starts on the file's second line.
        std::wstring text = std::wstring(L"sedocument 1\n") + body;
        EXPECT_FALSE(sestandin::readDocumentText(text, state, error)) << testsupport::narrow(text);
        // rfind from position 0 can only match at the start, so this checks that the error text
        // begins with "line ".
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
}

TEST_F(DocumentFile, HoleDataThreadsVariablesAndRelationsComeBackFromTheFile) {
    using namespace sestandin;
    // Starts from a new part's defaults; only the items set below differ from them.
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 2;
    seProfileS sketch;
    sketch.set = 1;
    seElement2dS l1, l2;
    // Comma expressions set three coordinates: l1 ends at x2 = 4, l2 starts at x1 = 4 and ends at
    // y2 = 3, and the other coordinates keep their defaults.
    l1.x2 = 4, l2.x1 = 4, l2.y2 = 3;
    sketch.elements = {l1, l2};
    sketch.fixed = {0, 1};
    // One relation between elements 0 and 1; after reading, its second value comes back as
    // element2 and its third as point1, both 1.
    sketch.relations = {{0, 1, 1, 0}};
    seProfileS points;
    points.set = 2;
    // Profile set 2 holds only hole points, two of them, one with a negative y.
    points.holePoints = {{0, 0}, {2.5, -1}};
    m.profiles = {sketch, points};
    seHoleDataS data;
    data.type = 35, data.diameter = 6;
    // 9.000000000000002 is not exactly 9; comparing the numbers with == after the round trip needs
    // the file to keep a double's full precision.
    data.numbers = {{14, 90}, {13, 9.000000000000002}};
    // An empty text is an entry of its own and must come back as one.
    data.texts = {{39, L"M8x1"}, {25, L""}};
    data.named = {{L"VBottomDimType", L"146"}, {L"SetStartChamfer", L"1 1.5 45"}};
    // The second hole data is a default one; the hole feature points at it by index 1, while the
    // extrusion sets no index and reads back -1.
    m.holeData = {data, seHoleDataS{}};
    seFeatureS extrusion;
    extrusion.profiles = {0};
    extrusion.distance = 5;
    extrusion.boundVariables = {L"H"};
    seFeatureS hole;
    hole.kind = seFeatureS::kindE::hole;
    hole.name = L"D4123";
    hole.profiles = {1};
    hole.holeData = 1;
    hole.distance = 12;
    m.features = {extrusion, hole};
    // The thread text holds quotes, so the writer must escape them and the reader undo that to
    // give the same string.
    m.threads = {{0, 7, true, true, L"M8 \"LH\""}};
    m.variables = {{L"H", 15.5}, {L"W", -0.25}};
    m.dimensionVariables = {{L"H", L"15.5"}};

    // Declares both text and error in one statement.
    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    const sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 2u);
    EXPECT_EQ(r.profiles[0].fixed, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(r.profiles[0].relations.size(), 1u);
    EXPECT_EQ(r.profiles[0].relations[0].element2, 1u);
    EXPECT_EQ(r.profiles[0].relations[0].point1, 1);
    EXPECT_EQ(r.profiles[1].holePoints, points.holePoints);
    ASSERT_EQ(r.holeData.size(), 2u);
    EXPECT_EQ(r.holeData[0].type, 35);
    EXPECT_EQ(r.holeData[0].numbers, data.numbers);
    EXPECT_EQ(r.holeData[0].texts, data.texts);
    EXPECT_EQ(r.holeData[0].named, data.named);
    ASSERT_EQ(r.features.size(), 2u);
    EXPECT_EQ(r.features[0].boundVariables, (std::vector<std::wstring>{L"H"}));
    EXPECT_EQ(r.features[0].holeData, -1);
    EXPECT_EQ(r.features[1].kind, seFeatureS::kindE::hole);
    EXPECT_EQ(r.features[1].holeData, 1);
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_EQ(r.threads[0].faceId, 7);
    EXPECT_TRUE(r.threads[0].cylindrical && r.threads[0].removed);
    EXPECT_EQ(r.threads[0].text, L"M8 \"LH\"");
    EXPECT_EQ(r.variables, m.variables);
    EXPECT_EQ(r.dimensionVariables, m.dimensionVariables);
    // Nothing else is lost: the file read back writes the same text.
    EXPECT_EQ(writeDocumentText(back), text);
}

TEST_F(DocumentFile, PatternsAndSweepsComeBackFromTheFileAndBuildTheSameBody) {
    using namespace sestandin;
    // Four lines round a square of side a from (x0, y0), each ending where the next begins:
    // square(1, 1, 1) gives (1,1)-(2,1), (2,1)-(2,2), (2,2)-(1,2) and (1,2)-(1,1).
    auto square = [](double x0, double y0, double a) {
        seElement2dS l[4];
        double xs[5] = {x0, x0 + a, x0 + a, x0, x0}, ys[5] = {y0, y0, y0 + a, y0 + a, y0};
        for (int i = 0; i < 4; ++i) l[i].x1 = xs[i], l[i].y1 = ys[i], l[i].x2 = xs[i + 1], l[i].y2 = ys[i + 1];
        return std::vector<seElement2dS>(l, l + 4);
    };
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 4;
    seProfileS plate, boss, places, path;
    plate.set = 1, boss.set = 2, places.set = 3, path.set = 4;
    plate.elements = square(0, 0, 10);
    boss.frame.o = {0, 0, 2};
    boss.elements = square(1, 1, 1);
    places.frame.o = {0, 0, 2};
    places.elements = square(1, 1, 1);
    // A two by two grid with spacing 3 that takes all four lines of the profile; place 4 is
    // suppressed.
    seProfilePatternS& grid = places.pattern;
    grid.kind = seProfilePatternS::kindE::rectangular;
    grid.x = 1, grid.y = 1, grid.width = 1, grid.height = 1;
    grid.count1 = 2, grid.count2 = 2, grid.spacing1 = 3, grid.spacing2 = 3;
    grid.suppressed = {4};
    grid.elements = {0, 1, 2, 3};
    path.elements = square(0, 0, 2);
    m.profiles = {plate, boss, places, path};
    seFeatureS base, bossFeature, pattern, sweep;
    base.profiles = {0}, base.distance = 2;
    bossFeature.profiles = {1}, bossFeature.distance = 1;
    pattern.kind = seFeatureS::kindE::pattern;
    pattern.name = L"Pattern 1";
    pattern.patternProfile = 2;
    // patternSources names the boss feature by its index, 1.
    pattern.patternSources = {1};
    pattern.patternThreads = {0};
    sweep.kind = seFeatureS::kindE::sweptProtrusion;
    sweep.profiles = {3};
    sweep.sweepSketches = 1;
    sweep.sweepTypes = {1, 2};
    sweep.sweepOrigins = {{0.5, -0.25}};
    m.features = {base, bossFeature, pattern, sweep};
    // A copy with the pattern deleted and its sources cleared builds the body without any copies,
    // the volume to compare with.
    sePartModelS unpatterned = m;
    unpatterned.features[2].deleted = true;
    unpatterned.features[2].patternSources.clear();
    double plainVolume = unpatterned.build().volume;
    // The boss is a unit square extruded by 1, so each copy adds a volume of 1: two copies give
    // plainVolume + 2.
    seBodyS body = m.build();
    // Two places of the grid get a copy: the first is the original, the
    // fourth is suppressed.
    EXPECT_NEAR(body.volume, plainVolume + 2, 1e-9);

    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 4u);
    EXPECT_EQ(r.profiles[2].pattern.kind, seProfilePatternS::kindE::rectangular);
    EXPECT_EQ(r.profiles[2].pattern.suppressed, (std::vector<long>{4}));
    EXPECT_EQ(r.profiles[2].pattern.elements, (std::vector<long>{0, 1, 2, 3}));
    ASSERT_EQ(r.features.size(), 4u);
    EXPECT_EQ(r.features[2].patternProfile, 2);
    EXPECT_EQ(r.features[2].patternSources, (std::vector<int>{1}));
    EXPECT_EQ(r.features[2].patternThreads, (std::vector<int>{0}));
    EXPECT_EQ(r.features[3].sweepSketches, 1);
    EXPECT_EQ(r.features[3].sweepTypes, (std::vector<long>{1, 2}));
    EXPECT_EQ(r.features[3].sweepOrigins, sweep.sweepOrigins);
    // The model read back builds a body of the same volume and face count, so the file holds all
    // the build needs.
    seBodyS rebuilt = r.build();
    EXPECT_NEAR(rebuilt.volume, body.volume, 1e-9);
    EXPECT_EQ(rebuilt.faces.size(), body.faces.size());
    EXPECT_EQ(writeDocumentText(back), text);

    // Broken pattern and sweep lines are refused.
    const std::wstring start = L"sedocument 1\ntype part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\n"
                               L"element line 0 0 1 0 0 0 0 0 0 0 0\n";
    // Each entry, one or two lines, is appended to the same sound start: a model, one profile and
    // one line element.
    const wchar_t* broken[] = {
        L"profilepattern 3 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 0 0",
        L"profilepattern 1 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 0 1 1",
        L"profilepattern 1 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 2 4",
        L"feature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\nfeaturepattern 0 0 0 0",
        L"feature pattern \"P\" 13 2 5 44 1 0 0 0 0 0\nfeaturepattern 0 0 1 0 0",
        L"feature pattern \"P\" 13 2 5 44 1 0 0 0 0 0\nfeaturepattern 4 0 0 0",
        L"feature sweptprotrusion \"S\" 13 2 5 44 1 0 0 0 0 1 0\nfeaturesweep 1 0 1 0.5",
    };
    // Unlike the other loops, only the refusal is checked here, not the line the error names.
    for (const wchar_t* line : broken) {
        std::wstring bad = start + line + L"\n";
        EXPECT_FALSE(readDocumentText(bad, back, error)) << testsupport::narrow(bad);
    }
}

TEST_F(DocumentFile, TheKeptSettingsOfAFileAreCheckedWhenRead) {
    // Two sound starts: a profile with a single line element, and a profile followed by a single
    // hole data record.
    const wchar_t* profile = L"type part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement line 0 0 1 0 0 0 0 0 0 0 0\n";
    const wchar_t* hole = L"type part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nholedata 33 6\n";
    // Each case appends one line, or a feature and one line, to a start; the reads after the loop
    // differ from these only in values, as with "fixed 0" against "fixed 1" where the profile has
    // one element.
    struct caseS {
        const wchar_t* start;
        const wchar_t* line;
    } broken[] = {
        {profile, L"fixed 1"},
        {profile, L"relation 0 1 0 3"},
        {profile, L"relation 0 1 2 0"},
        {profile, L"holepoint 1"},
        {L"type part\nmodel 1 0 0\n", L"fixed 0"},
        {L"type part\nmodel 1 0 0\n", L"holenumber 13 9"},
        {hole, L"holenumber 13 inf"},
        {hole, L"holesetting \"Size\""},
        {hole, L"feature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 0"},
        {hole, L"feature hole \"H\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 1"},
        {hole, L"thread 1 4 1 0 \"M8\""},
        {hole, L"thread 0 4 2 0 \"M8\""},
        {hole, L"variable \"H\" nan"},
        {hole, L"dimensionvariable \"H\""},
    };
    sestandin::seDocumentStateS state;
    std::wstring error;
    for (const auto& c : broken) {
        // Header, start, broken line and a closing newline make the whole file.
        std::wstring text = std::wstring(L"sedocument 1\n") + c.start + c.line + L"\n";
        EXPECT_FALSE(sestandin::readDocumentText(text, state, error)) << testsupport::narrow(text);
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
    // The same beginnings are sound.
    EXPECT_TRUE(sestandin::readDocumentText(std::wstring(L"sedocument 1\n") + profile + L"fixed 0\nrelation 0 1 0 0\n", state,
                                            error))
        << testsupport::narrow(error);
    // A hole feature takes hole data 0, the only record, where an extrusion or index 1 was
    // refused; the thread line with 0 first and 1 third is taken where 1 first or 2 third were
    // not.
    EXPECT_TRUE(sestandin::readDocumentText(std::wstring(L"sedocument 1\n") + hole +
                                                L"feature hole \"H\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 0\n"
                                                L"thread 0 4 1 0 \"M8\"\n",
                                            state, error))
        << testsupport::narrow(error);
}

namespace {

// A part with every kept item that is not a feature: profile points and
// relations by text, dimensions, a family of two members, face styles with
// their colours, blends, PMI texts with their work plane, and a group.
sestandin::seDocumentStateS partWithItems() {
    using namespace sestandin;
    // Built from a new part's defaults, so the default face style stays first in the list.
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 1;
    seProfileS p;
    p.set = 1;
    seElement2dS line;
    line.x2 = 1;
    p.elements = {line};
    // Two free points, one at a negative x.
    p.points = {{0.5, 0.25}, {-1, 2}};
    // A relation kept as an id and a text, to be read back unchanged.
    p.moreRelations = {{708, L"Line2d 1:2, Point2d 1:0"}};
    m.profiles = {p};
    seFeatureS base;
    base.profiles = {0};
    base.distance = 2;
    m.features = {base};
    // Two dimensions; the second has profile -1 and an empty measured text.
    m.dimensions = {{L"V1", 0.02, true, 3, 0, L"line 1"}, {L"V2", 1.5, false, 1, -1, L""}};
    // Three columns; each member's values hold one entry per column, a flag and a number.
    m.family.columns = {{seFamilyColumnS::kindE::dimension, 1, L""},
                        {seFamilyColumnS::kindE::variable, -1, L"Depth \"A\""},
                        {seFamilyColumnS::kindE::featureDepth, 0, L""}};
    seFamilyMemberS small, large;
    small.name = L"M8";
    small.values = {{true, 8}, {false, 0}, {true, 0.5}};
    small.suppressed = {0};
    // A path with backslashes is both the member's file name and the one file written.
    small.fileName = L"C:\\parts\\m8.par";
    small.writtenFiles = {L"C:\\parts\\m8.par"};
    // A name with a space must be quoted in the file to come back whole.
    large.name = L"M 10";
    large.values = {{true, 10}, {true, 2}, {false, 0}};
    m.family.members = {small, large};
    // The applied member is index 1, the second one.
    m.family.applied = 1;
    seFaceStyleS red;
    red.name = L"Red";
    red.parent = L"Default";
    red.colours = {{1610678331, {1.0f, 0.0f, 0.0f}}, {1610678333, {0.5f, 0.25f, 0.0f}}};
    red.value25 = 0.75f;
    // Appended after the defaults' style, so it is m.faceStyles[1] in the test that reads it back.
    m.faceStyles.push_back(red);
    m.bodyStyle = 1;
    // Face 7 takes style 1 and face 9 style 0.
    m.faceStyleOfFace = {{7, 1}, {9, 0}};
    m.blends = {{seBlendS::kindE::round, {2, 4}, {0.001, 0.002}, 0},
                {seBlendS::kindE::unequalChamfer, {3}, {0.001, 0.0015}, 12}};
    sePmiTextS note;
    // The note stands on plane 2; the PMI work plane below is plane 0.
    note.plane = 2;
    note.attach = {{L"face 7", true, 0.1, 0.2, 0.3}};
    note.positionKind = 2;
    note.position = {0.01, 0.02, 0};
    note.offset = {0.005, 0};
    note.shown = true;
    note.text = L"Ra 1.6";
    m.pmiTexts = {note};
    m.pmiWork.plane = 0;
    m.pmiWork.attach = {{L"edge 3", false, 0, 0, 0.01}};
    // A group whose name holds quotes, with two members named by text.
    m.groups = {{L"Thread \"M8\"", {L"csys 1", L"pmi 1"}}};
    return state;
}

TEST_F(DocumentFile, DimensionsTheFamilyStylesBlendsPmiTextsAndGroupsComeBackFromTheFile) {
    using namespace sestandin;
    seDocumentStateS state = partWithItems();
    const sePartModelS& m = state.model;
    // Written and read back; each kept field is compared, then the text is written again.
    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    const sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 1u);
    EXPECT_EQ(r.profiles[0].points, m.profiles[0].points);
    EXPECT_EQ(r.profiles[0].moreRelations, m.profiles[0].moreRelations);
    ASSERT_EQ(r.dimensions.size(), 2u);
    EXPECT_EQ(r.dimensions[0].name, L"V1");
    // Compared with ==, which holds only if the text keeps the double's every digit.
    EXPECT_EQ(r.dimensions[0].value, 0.02);
    EXPECT_TRUE(r.dimensions[0].displayed);
    EXPECT_EQ(r.dimensions[0].type, 3);
    EXPECT_EQ(r.dimensions[0].measures, L"line 1");
    EXPECT_EQ(r.dimensions[1].profile, -1);
    ASSERT_EQ(r.family.columns.size(), 3u);
    EXPECT_EQ(r.family.columns[1].kind, seFamilyColumnS::kindE::variable);
    EXPECT_EQ(r.family.columns[1].variable, L"Depth \"A\"");
    EXPECT_EQ(r.family.columns[2].kind, seFamilyColumnS::kindE::featureDepth);
    ASSERT_EQ(r.family.members.size(), 2u);
    EXPECT_EQ(r.family.members[0].values, m.family.members[0].values);
    EXPECT_EQ(r.family.members[0].suppressed, (std::vector<int>{0}));
    EXPECT_EQ(r.family.members[0].fileName, L"C:\\parts\\m8.par");
    EXPECT_EQ(r.family.members[0].writtenFiles, m.family.members[0].writtenFiles);
    EXPECT_EQ(r.family.members[1].name, L"M 10");
    EXPECT_EQ(r.family.members[1].values, m.family.members[1].values);
    EXPECT_EQ(r.family.applied, 1);
    // The new part's "Default" style stays first; the one added follows.
    ASSERT_EQ(r.faceStyles.size(), 2u);
    EXPECT_EQ(r.faceStyles[0].name, L"Default");
    EXPECT_EQ(r.faceStyles[1].parent, L"Default");
    EXPECT_EQ(r.faceStyles[1].colours, m.faceStyles[1].colours);
    EXPECT_EQ(r.faceStyles[1].value25, 0.75f);
    EXPECT_EQ(r.bodyStyle, 1);
    // styleOfFace looks a face id up among the face and style pairs set from faceStyleOfFace.
    EXPECT_EQ(r.styleOfFace(7), 1);
    EXPECT_EQ(r.styleOfFace(9), 0);
    ASSERT_EQ(r.blends.size(), 2u);
    EXPECT_EQ(r.blends[0].edges, (std::vector<int>{2, 4}));
    EXPECT_EQ(r.blends[0].values, m.blends[0].values);
    EXPECT_EQ(r.blends[1].kind, seBlendS::kindE::unequalChamfer);
    EXPECT_EQ(r.blends[1].faceId, 12);
    ASSERT_EQ(r.pmiTexts.size(), 1u);
    EXPECT_EQ(r.pmiTexts[0].text, L"Ra 1.6");
    EXPECT_EQ(r.pmiTexts[0].plane, 2);
    EXPECT_EQ(r.pmiTexts[0].position, m.pmiTexts[0].position);
    EXPECT_EQ(r.pmiTexts[0].offset, m.pmiTexts[0].offset);
    EXPECT_TRUE(r.pmiTexts[0].shown);
    ASSERT_EQ(r.pmiTexts[0].attach.size(), 1u);
    EXPECT_EQ(r.pmiTexts[0].attach[0].object, L"face 7");
    EXPECT_TRUE(r.pmiTexts[0].attach[0].flag);
    EXPECT_EQ(r.pmiTexts[0].attach[0].z, 0.3);
    EXPECT_EQ(r.pmiWork.plane, 0);
    ASSERT_EQ(r.pmiWork.attach.size(), 1u);
    EXPECT_EQ(r.pmiWork.attach[0].object, L"edge 3");
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].name, L"Thread \"M8\"");
    EXPECT_EQ(r.groups[0].members, m.groups[0].members);
    // Nothing else is lost: the file read back writes the same text.
    EXPECT_EQ(writeDocumentText(back), text);
}

TEST_F(DocumentFile, BrokenItemLinesOfAFileAreRefused) {
    // The same sound start as in the pattern test: a model, one profile and one line element.
    const std::wstring start = L"sedocument 1\ntype part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\n"
                               L"element line 0 0 1 0 0 0 0 0 0 0 0\n";
    const wchar_t* broken[] = {
        L"point 1 1 0 0",                                  // no such profile
        L"point 0 2 0 0 1",                                // a point short
        L"morerelation 0 x \"Line2d 1:2\"",                // id not a number
        L"dimension \"V\" nan 1 3 0 \"\"",                 // not finite
        L"dimension \"V\" 1 1 3 4 \"\"",                   // no such profile
        L"familycolumn dimension 0 \"\"",                  // no dimension yet
        L"familycolumn other 0 \"\"",                      // unknown kind
        L"familymember \"M\" \"m.par\" 2 1",               // a value short
        L"familymember \"M\" \"m.par\" 1 x 0 0",           // not a number
        L"familyapplied 0",                                // no member yet
        L"facestyle \"S\" \"\" 0 1 5 2 1",                 // a colour short
        L"partstyles 3 0",                                 // no such style
        L"facestyleofface 7 4",                            // no such style
        L"blend fillet 0 1 2 1 0.1",                       // unknown kind
        L"blend round 0 1 -2 1 0.1",                       // negative edge
        L"pmitext 9 0 1 \"T\" 0 0",                        // no such plane
        L"pmiattach \"face\" 1 0 0 0",                     // no text yet
        L"pmiwork 5",                                      // no such plane
        L"partgroup \"G\" 2 \"a\"",                        // a member short
    };
    sestandin::seDocumentStateS back;
    std::wstring error;
    // Each broken line follows the start alone, so a line that needs an earlier item, such as a
    // dimension or a text, finds none.
    for (const wchar_t* line : broken) {
        std::wstring bad = start + line + L"\n";
        EXPECT_FALSE(sestandin::readDocumentText(bad, back, error)) << testsupport::narrow(bad);
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
    // Sound lines of each kind are taken.
    const std::wstring sound = start +
                               L"point 0 1 0.5 0.5\ndimension \"V\" 1 1 3 0 \"\"\nfamilycolumn dimension 0 \"\"\n"
                               L"familymember \"M\" \"m.par\" 1 - 0 0\nfamilyapplied 0\nfacestyle \"S\" \"\" 0 1 5 3 1 0 0\n"
                               L"partstyles 0 0\nblend round 0 1 2 1 0.1\npmitext -1 0 1 \"T\" 0 0\n"
                               L"pmiattach \"face\" 1 0 0 0\npartgroup \"G\" 1 \"a\"\n";
    // The sound lines read in order: the family column follows a dimension, familyapplied a member
    // and pmiattach a text; "-" is taken where "x" is refused, and plane -1 where 9 is.
    EXPECT_TRUE(sestandin::readDocumentText(sound, back, error)) << testsupport::narrow(error);
}

}  // namespace
