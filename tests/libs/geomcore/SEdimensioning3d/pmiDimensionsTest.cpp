// PMI dimensions against the CAD stand-in: the coordinate systems and
// planes they hang on, the group of a part's created objects, and the
// dimensions of parts and assemblies with their placement and format.
#include <gtest/gtest.h>

#include <algorithm>

#include "metaTestHelpers.h"
#include "pmiDimensions.h"
#include "seFaces.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

class pmiTestC : public toolsFixtureC {
protected:
    seCom::dispatchPtrT systems(IDispatch* doc, DISPID id = did::partDocument::CoordinateSystems) { return seCom::getObject(doc, id); }
    // A coordinate system at a point, named.
    seCom::dispatchPtrT system(IDispatch* doc, const wchar_t* name, double x, double y, double z,
                               DISPID id = did::partDocument::CoordinateSystems) {
        seCom::doubleArrayC m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        seCom::dispatchPtrT cs = seCom::callObject(systems(doc, id), did::coordinateSystems::AddByMatrix, {seCom::arrayRef(m.ref())});
        seCom::put(cs, did::coordinateSystem::Name, seCom::bstr(name));
        return cs;
    }
    static std::wstring nameOf(IDispatch* object, DISPID id = did::coordinateSystem::Name) {
        return object ? std::wstring(seCom::toText(seCom::get(object, id))) : L"<none>";
    }
    // The calls on the dimensions, their formats and the setup object.
    std::vector<std::wstring> dimensionCalls() { return calls({L"PMIDimension", L"PMIDimensionFormat"}); }
    static size_t countOf(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; }));
    }
    static bool has(const std::vector<std::wstring>& lines, const std::wstring& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A part or assembly tree with the custom dimensions.
    static std::string withDimensions(const char* key, const std::string& dimensions) {
        return std::string(key) + " { ANNOTATIONSETS { ANNOTATIONSETCUSTOMDIM { " + dimensions + " } } }";
    }
    static std::string dimension(const char* type, const char* ref1, const char* p1, const char* ref2, const char* p2,
                                 const char* text, const char* textAt, int view = 0) {
        return std::string("ANNOCUSTDIMP2P { ANNOCUSTDIMTYPE { \"") + type + "\" } ANNOCUSTDIMREFPOINTS { " +
               "ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"" + ref1 + "\" } POINT3D { " + p1 + " } } " +
               "ANNOCUSTDIMREFPOINT { ANNOCUSTDIMREFPOINTCN { \"" + ref2 + "\" } POINT3D { " + p2 + " } } } " +
               "ANNOCUSTDIMVIEWLIST { ANNOCUSTDIMVIEW { VIEWNR { " + std::to_string(view) + " } VIEWTEXT { \"" + text +
               "\" } ANNOCUSTOMDIMVIEWTEXTPOST { " + textAt + " } } } }";
    }
    // The tree parsed, the journal and the log cleared: afterwards they hold
    // what the dimensions made.
    void fresh(const std::string& text) {
        tree = metatest::parsed(text.c_str());
        clearJournal();
        enginetest::clearLog();
    }
    // Whether a number that is not finite reached the CAD system in a call.
    static bool nonFiniteNumberPassed() {
        for (const auto& e : sestandin::seJournalC::instance().entries())
            for (const auto& a : e.args) {
                VARTYPE type = a.vt & VT_TYPEMASK;
                if ((type == VT_R8 || type == VT_R4) && (a.value.find(L"nan") != std::wstring::npos || a.value.find(L"inf") != std::wstring::npos))
                    return true;
            }
        return false;
    }
    void addPart(IDispatch* part, const std::string& text) {
        fresh(text);
        seCom::dispatchPtrT doc(part);
        add_dimensions_part(m3dPartC(tree.getTreePtr(), 0), nullptr, doc);
    }
    metaObjectC tree;
};

TEST_F(pmiTestC, CoordinateSystemsAreFoundByNameWithoutTheirEnding) {
    seCom::dispatchPtrT part = newPart();
    for (const wchar_t* n : {L"B2_SYS", L"B2_sys", L"_SYS", L"B3"}) system(part, n, 0, 0, 0);
    struct caseS {
        const wchar_t* reference;
        const wchar_t* found;
    } cases[] = {
        {L"B2", L"B2_SYS"}, {L"B2@1@2", L"B2_SYS"}, {L"_SYS", L"_SYS"}, {L"B2_sys", L"B2_sys"},
        {L"B3@4", L"B3"},   {L"@1", L"<none>"},     {L"b2", L"<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(find_csys_by_name(systems(part), csys_name_from_ref(_bstr_t(c.reference)))), c.found) << testsupport::narrow(c.reference);
    EXPECT_EQ(std::wstring(strip_sys_suffix(_bstr_t(L"_SYS"))), L"_SYS");

    // Made at a point on the part's base system: the point, no turn.
    createdObjectsT created;
    clearJournal();
    seCom::dispatchPtrT made = create_csys_at_point(pmiDocumentE::part, part, vectorC3d<double>{1, 2, 3}, created);
    EXPECT_TRUE(has(calls({L"CoordinateSystems"}), L"Add method(CoordinateSystem Base, null object, 16384, 1, 2, 3, 0, 0, 0)"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].GetInterfacePtr(), made.GetInterfacePtr());
    EXPECT_DOUBLE_EQ(csys_axis_point(made).point.z, 3.0);
}

TEST_F(pmiTestC, TheDimensionPlaneIsTheFirstStandardViewHoldingBothPointsAndTheText) {
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT a = system(part, L"A", 5, 0, 0), b = system(part, L"B", 5, 3, 4);
    createdObjectsT created;
    clearJournal();
    // Sharing only x: RIGHT, normal to the first system's x axis.
    seCom::dispatchPtrT plane = createPlane(pmiDocumentE::part, part, a, b, vectorC3d<double>{5, 1, 1}, created);
    ASSERT_TRUE(plane);
    auto refPlanes = calls({L"RefPlanes"});
    ASSERT_EQ(countOf(refPlanes, L"AddNormalToCurve"), 1u);
    EXPECT_EQ(refPlanes.back(), L"AddNormalToCurve method(CoordinateSystem A axis1, 14, CoordinateSystem A, 14, 0, missing)");
    EXPECT_EQ(nameOf(plane, did::refPlane::Name).rfind(L"X_RefPlane_", 0), 0u);
    EXPECT_TRUE(seCom::toBool(seCom::get(plane, did::refPlane::Visible)));
    seCom::doubleArrayC normal;
    seCom::call(plane, did::refPlane::GetNormal, {seCom::arrayRef(normal.ref())});
    EXPECT_NEAR(std::fabs(normal.at(0)), 1.0, 1e-12);
    ASSERT_EQ(created.size(), 1u);

    // Sharing no coordinate: no plane, nothing made.
    clearJournal();
    EXPECT_FALSE(createPlane(pmiDocumentE::part, part, a, b, vectorC3d<double>{6, 1, 1}, created));
    EXPECT_EQ(countOf(calls({L"RefPlanes"}), L"AddNormalToCurve"), 0u);
    EXPECT_EQ(created.size(), 1u);

    // In an assembly the plane follows the assembly's own plane of the view.
    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    seCom::dispatchPtrT c = system(assembly, L"C", 0, 2, 7, 24581), d = system(assembly, L"D", 4, 2, 0, 24581);
    seCom::dispatchPtrT top = createPlane(pmiDocumentE::assembly, assembly, c, d, vectorC3d<double>{1, 2, 1}, created);
    ASSERT_TRUE(top);
    seCom::doubleArrayC root;
    seCom::call(top, 5, {seCom::arrayRef(root.ref())});
    EXPECT_NEAR(root.at(1), 2.0, 1e-12);
    EXPECT_TRUE(seCom::toBool(seCom::get(top, 8)));
    EXPECT_EQ(created.size(), 2u);
}

TEST_F(pmiTestC, TheCreatedObjectsBecomeTheFirstFreePmiDimensionGroup) {
    seCom::dispatchPtrT part = plate(false);
    seCom::dispatchPtrT model = seCom::objectOf(
        seCom::invoke(seCom::getObject(part, did::partDocument::Models), 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    seCom::dispatchPtrT groups = seCom::getObject(model, did::partFeatures::Groups);
    auto group = [&](const wchar_t* name) {
        createdObjectsT one;
        one.push_back(create_csys_at_point(pmiDocumentE::part, part, vectorC3d<double>{0, 0, 0}, one));
        one.resize(1);
        group_dimension_objects(part, one);
        long n = seCom::toLong(seCom::get(groups, did::partFeatures::ListCount));
        seCom::dispatchPtrT last = seCom::callObject(groups, 0, {seCom::i4(n)});
        if (name) seCom::put(last, did::group::Name, seCom::bstr(name));
        return nameOf(last, did::group::Name);
    };
    group(L"PMI Dimension 2");
    EXPECT_EQ(group(nullptr), L"PMI Dimension 1");
    EXPECT_EQ(group(nullptr), L"PMI Dimension 3");
    // Nothing created: nothing grouped, nothing logged.
    long before = seCom::toLong(seCom::get(groups, did::partFeatures::ListCount));
    enginetest::clearLog();
    group_dimension_objects(part, {});
    EXPECT_EQ(seCom::toLong(seCom::get(groups, did::partFeatures::ListCount)), before);
    EXPECT_TRUE(enginetest::logRecords().empty());
}

TEST_F(pmiTestC, APartDimensionIsMeasuredPlacedAndFormatted) {
    // A vertical dimension in FRONT from (0, 0, 0) to (0, 8, 0): the text's
    // place decides the side and distance of the offset.
    struct caseS {
        const char* textAt;
        const char* text;
        const wchar_t* position;  // 10 after its first 2
        const wchar_t* distance;  // 11 after its first 0.5
        const wchar_t* track;     // 19
    } cases[] = {
        {"3 12 0", "8", L"1", L"4", L"3"},
        {"-3 12 0", "8", L"1", L"4", L"-3"},
        {"3 -12 0", "8", L"3", L"4", L"3"},
        {"3 -6 0", " 8 mm", nullptr, nullptr, L"3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textAt);
        seCom::dispatchPtrT part = plate(false);
        addPart(part, withDimensions("PART", dimension("VERTICAL", "A", "0 0 0", "B", "0 8 0", c.text, c.textAt)));
        auto setup = calls({L"PMIDimensionSetup"});
        // The first system made (the plate has one of its own)'s y axis.
        EXPECT_TRUE(has(setup, L"SetAxis method(CoordinateSystem CoordinateSystem_2 axis2)"));
        EXPECT_TRUE(has(setup, L"SetElement method(0, Vertex, false, false, false, false, 0, 0, 0)"));
        auto d = dimensionCalls();
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[0], L"BreakPosition put(2)");
        EXPECT_EQ(d[1], L"BreakDistance put(0.5)");
        EXPECT_EQ(countOf(d, L"BreakPosition put"), c.position ? 2u : 1u);
        if (c.position) {
            EXPECT_EQ(d[2], std::wstring(L"BreakPosition put(") + c.position + L")");
            EXPECT_EQ(d[3], std::wstring(L"BreakDistance put(") + c.distance + L")");
        }
        EXPECT_TRUE(has(d, L"TrackDistanceFlag put(false)"));
        EXPECT_TRUE(has(d, std::wstring(L"TrackDistance put(") + c.track + L")"));
        EXPECT_TRUE(has(d, L"TextScale put(0.10000000000000001)") || has(d, L"TextScale put(0.1)"));
        std::vector<std::wstring> orientation;
        for (const auto& l : d)
            if (l.rfind(L"Orientation put", 0) == 0) orientation.push_back(l);
        EXPECT_EQ(orientation, (std::vector<std::wstring>{L"Orientation put(2)", L"Orientation put(1)", L"Orientation put(3)"}));
        // The last put; then the value is read back.
        EXPECT_EQ(d[d.size() - 2], L"Shown put(true)");
        EXPECT_EQ(d.back(), L"Value get()");
        EXPECT_EQ(countOf(d, L"PrefixString"), 0u);
        EXPECT_EQ(countOf(d, L"Delete"), 0u);
    }
    // A text that is no number becomes the prefix and the override.
    seCom::dispatchPtrT part = plate(false);
    addPart(part, withDimensions("PART", dimension("VERTICAL", "A", "0 0 0", "B", "0 8 0", "max", "3 12 0")));
    auto d = dimensionCalls();
    EXPECT_TRUE(has(d, L"PrefixString put(\"max\")"));
    EXPECT_TRUE(has(d, L"OverrideString put(\"max\")"));
    EXPECT_TRUE(has(d, L"Offset put(0)"));
    EXPECT_TRUE(has(d, L"DisplayType put(8)"));
    // The two coordinate systems and the plane made are grouped.
    EXPECT_TRUE(has(calls({L"Group"}), L"Name put(\"PMI Dimension 1\")"));
}

TEST_F(pmiTestC, APartDimensionOfLengthZeroIsDeletedAndAPartWithoutDimensionsGetsNothing) {
    seCom::dispatchPtrT part = plate(false);
    system(part, L"P_SYS", 2, 2, 0);
    addPart(part, withDimensions("PART", dimension("HORIZONTAL", "P@1", "9 9 9", "P", "9 9 9", "8", "5 5 0")));
    // Both found by name: no system made, the dimension removed again.
    EXPECT_EQ(countOf(calls({L"CoordinateSystems"}), L"Add method"), 0u);
    EXPECT_EQ(countOf(dimensionCalls(), L"Delete method()"), 1u);

    seCom::dispatchPtrT plain = plate(false);
    addPart(plain, "PART { }");
    EXPECT_TRUE(calls({L"PMIDimensions", L"ModelGroups"}).empty());
    EXPECT_FALSE(logHas("failed"));
}

// A record with a point that is not a number ends the part's dimensions
// before anything is put there: no coordinate system, no dimension, no
// such number passed on, the failure logged.
TEST_F(pmiTestC, APointThatIsNotFiniteEndsThePartsDimensionsBeforeAnythingIsMade) {
    struct caseS {
        const char* name;
        const char* p1;
        const char* p2;
        const char* textAt;
    } cases[] = {
        {"first point", "#nan 0 0", "0 8 0", "3 12 0"},
        {"second point", "0 0 0", "0 #inf 0", "3 12 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seCom::dispatchPtrT part = plate(false);
        addPart(part, withDimensions("PART", dimension("VERTICAL", "A", c.p1, "B", c.p2, "8", c.textAt)));
        EXPECT_TRUE(logHas("add_dimensions_part failed"));
        EXPECT_EQ(countOf(calls({L"CoordinateSystems"}), L"Add method"), 0u);
        EXPECT_TRUE(calls({L"PMIDimensions"}).empty());
        EXPECT_FALSE(nonFiniteNumberPassed());
    }
}

class pmiAssemblyTestC : public pmiTestC {
protected:
    void TearDown() override {
        for (const auto& f : files) DeleteFileW(f.c_str());
        pmiTestC::TearDown();
    }
    // A saved part with the coordinate system, placed with a translation.
    void placePart(IDispatch* assembly, const wchar_t* file, const wchar_t* system, double dx, double dy) {
        std::wstring folder = testsupport::scratchDir(L"sedimensioning3d-" + std::to_wstring(GetCurrentProcessId()));
        seCom::dispatchPtrT doc = newPart();
        this->system(doc, system, 0, 0, 0);
        std::wstring full = folder + L"\\" + file;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        files.push_back(full);
        seCom::doubleArrayC m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, dx, dy, 0, 1};
        seCom::call(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::AddWithMatrix,
                    {seCom::bstr(full.c_str()), seCom::arrayRef(m.ref())});
    }
    void addAssembly(IDispatch* assembly, const std::string& text) {
        fresh(text);
        seCom::dispatchPtrT doc(assembly);
        add_dimensions_assy(m3dAsmC(tree.getTreePtr(), 0), nullptr, doc);
    }
    std::vector<std::wstring> files;
};

TEST_F(pmiAssemblyTestC, DimensionsMeasureThroughOccurrencesOrAtPointsOfTheAssembly) {
    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    placePart(assembly, L"a.par", L"CPA_SYS", 0, 0);
    placePart(assembly, L"b.par", L"CPB_SYS", 0, 8);
    // Through the occurrences: references to the parts' vertices.
    addAssembly(assembly, withDimensions("ASSEMBLY", dimension("VERTICAL", "CPA@1", "0 0 0", "CPB@2", "0 8 0", "8", "3 12 0")));
    auto setup = calls({L"PMIDimensionSetup"});
    EXPECT_TRUE(has(setup, L"SetElement method(0, Reference to Vertex, true, true, false, true, 0, 0, 0)"));
    EXPECT_TRUE(has(setup, L"SetElement method(1, Reference to Vertex, true, true, false, true, 0, 0, 0)"));
    EXPECT_EQ(countOf(calls({L"AssemblyDocument"}), L"CreateReference3d method"), 2u);
    EXPECT_EQ(countOf(calls({L"CoordinateSystem"}), L"Visible put(false)"), 2u);
    EXPECT_TRUE(has(calls({L"AsmRefPlane"}), L"Visible put(false)"));
    // The offset is worked out from the occurrences' points: the second at y 8.
    auto d = dimensionCalls();
    EXPECT_TRUE(has(d, L"BreakPosition put(1)"));
    EXPECT_TRUE(has(d, L"BreakDistance put(4)"));

    // Without "@": systems of the assembly at the points, measured there.
    addAssembly(assembly, withDimensions("ASSEMBLY", dimension("VERTICAL", "X", "1 0 0", "Y", "1 0 0", "8", "3 12 0")));
    EXPECT_EQ(countOf(calls({L"CoordinateSystems"}), L"Add method(CoordinateSystem Base, null object, 16384, 1, 0, 0"), 2u);
    EXPECT_EQ(countOf(calls({L"AssemblyDocument"}), L"CreateReference3d method"), 0u);
    EXPECT_TRUE(has(calls({L"PMIDimensionSetup"}), L"SetElement method(0, Vertex, false, false, false, false, 0, 0, 0)"));
    // Its length is 0, and it stays.
    EXPECT_EQ(countOf(dimensionCalls(), L"Delete"), 0u);
}

TEST_F(pmiAssemblyTestC, ARecordWhosePlaneCannotBeReadEndsAloneAndNoDimensionsNoCalls) {
    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    // The in-plane direction of the first plane made cannot be read.
    fail(L"AsmRefPlane", L"GetU", E_FAIL, 1);
    addAssembly(assembly, withDimensions("ASSEMBLY", dimension("VERTICAL", "X", "0 0 0", "Y", "0 8 0", "8", "3 12 0") + " " +
                                                         dimension("HORIZONTAL", "X", "0 0 0", "Y", "8 0 0", "8", "3 12 0")));
    auto d = dimensionCalls();
    EXPECT_EQ(countOf(d, L"Shown put(true)"), 1u);
    EXPECT_EQ(countOf(d, L"BreakPosition put(2)"), 2u);
    EXPECT_FALSE(logHas("failed"));

    // A point that is not a number ends the call before a system is made.
    for (const char* points : {"0 0 #nan|0 8 0", "0 0 0|#inf 8 0"}) {
        SCOPED_TRACE(points);
        std::string text(points);
        std::string p1 = text.substr(0, text.find('|')), p2 = text.substr(text.find('|') + 1);
        addAssembly(assembly, withDimensions("ASSEMBLY", dimension("VERTICAL", "X", p1.c_str(), "Y", p2.c_str(), "8", "3 12 0")));
        EXPECT_EQ(countOf(calls({L"CoordinateSystems"}), L"Add method"), 0u);
        EXPECT_TRUE(dimensionCalls().empty());
        EXPECT_FALSE(nonFiniteNumberPassed());
    }

    seCom::dispatchPtrT empty(add(L"SolidEdge.AssemblyDocument").get());
    addAssembly(empty, "ASSEMBLY { }");
    EXPECT_TRUE(calls({L"PMIDimensions", L"CoordinateSystems"}).empty());
}

}  // namespace

namespace {

class pmiPlaneFrameTestC : public pmiTestC {};

}  // namespace

// The frame of a dimension's plane: a part's reference plane and an
// assembly's are told by the names of their types (neither answers an
// interface id) and read through their own members; anything else has no
// frame.
TEST_F(pmiPlaneFrameTestC, APlanesFrameIsReadByTheKindItsTypeNameGives) {
    seCom::dispatchPtrT part = newPart();
    double m[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 3, 4, 5, 1};
    seCom::dispatchPtrT system;
    seCom::dispatchPtrT refPlane = createRefPlaneFromMatrix(part, m, system);
    seCom::dispatchPtrT assembly(add(L"SolidEdge.AssemblyDocument").get());
    seCom::dispatchPtrT asmPlane =
        seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::AsmRefPlanes), 0, {seCom::i4(1)});
    expectOnlyDispatchNamed(refPlane, L"RefPlane");
    expectOnlyDispatchNamed(asmPlane, L"AsmRefPlane");
    expectOnlyDispatchNamed(system, L"CoordinateSystem");

    struct caseS {
        const char* name;
        IDispatch* plane;
        bool framed;
        const wchar_t* cls;
        std::vector<std::wstring> members;
    } cases[] = {
        {"part", refPlane, true, L"RefPlane", {L"GetRootPoint", L"GetU", L"GetNormal"}},
        {"assembly", asmPlane, true, L"AsmRefPlane", {L"GetRootPoint", L"GetU", L"GetNormal"}},
        {"coordinate system", system, false, L"CoordinateSystem", {}},
        {"none", nullptr, false, L"RefPlane", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearJournal();
        planeFrameS frame;
        EXPECT_EQ(get_plane_frame(c.plane, frame), c.framed);
        std::vector<std::wstring> members;
        for (const auto& e : seJournalC::instance().entries())
            if (e.objectClass == c.cls) members.push_back(e.member);
        EXPECT_EQ(members, c.members);
    }
    planeFrameS frame;
    ASSERT_TRUE(get_plane_frame(refPlane, frame));
    EXPECT_NEAR(frame.P.x, 3, 1e-12);
    EXPECT_NEAR(frame.P.y, 4, 1e-12);
    EXPECT_NEAR(frame.P.z, 5, 1e-12);
    EXPECT_NEAR(frame.C.x, 1, 1e-12);
}
