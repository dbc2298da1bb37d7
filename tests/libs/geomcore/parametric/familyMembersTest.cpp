// Family members: the placement variables of a body's coordinate system and
// the member's dimension values, through the family table.
#include "partFamilyFixture.h"

using namespace familytest;

namespace {

typedef std::vector<std::wstring> linesT;

// Fixture for building single family members: each test builds a part's default bodies, adds a
// member, clears the journal, and then reads back only the table and value calls that the member
// build made.
class FamilyMembers : public familyFixtureC {
protected:
    // Adds a named member through the part's FamilyMembers collection, passing the name to Add as
    // a BSTR, and returns the new member's dispatch.
    seCom::dispatchPtrT addMember(IDispatch* part, const wchar_t* name) {
        seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
        return seCom::callObject(members, did::familyMembers::Add, {seCom::bstr(name)});
    }
    // The model instance k of the tree.
    static m3dParamModelInstanceC instanceOf(metaObjectC& tree, int k) {
        // Wraps the tree as a parametric document and picks its model instance k, counted from 0,
        // so instanceOf(tree, 1) is the second instance given to paramText.
        return m3dParamDocumentC(tree.getTreePtr(), 0).getModelInstance(k);
    }
    // "member(first argument)" of the member-value and text calls.
    linesT valueCalls() {
        // Each journal entry of interest becomes one line, in journal order, with a leading tag
        // chosen here: 12 for AddFamilyVariable, 17 for VariableValue, 8 for SetValueText and 0
        // for a put of Value; every other entry is dropped.
        linesT out;
        for (const auto& e : seJournalC::instance().entries()) {
            if (e.member == L"AddFamilyVariable") out.push_back(L"12 " + e.args[0].value);
            // A value shown as "-0" is written as "0", so a rotation that comes out as negative
            // zero still matches an expected "0".
            if (e.member == L"VariableValue")
                out.push_back(L"17 " + e.args[0].value + L" " + (e.args[1].value == L"-0" ? L"0" : e.args[1].value));
            if (e.member == L"SetValueText") out.push_back(L"8 " + e.object + L" " + e.args[0].value);
            // Only puts of Value count, so reads of the same property made during the build stay
            // out of the lines.
            if (e.member == L"Value" && e.kind == sestandin::seCallKindE::put) out.push_back(L"0 " + e.object + L" " + e.args[0].value);
        }
        return out;
    }
    static std::wstring text(double v) {
        // Formats the number the way VariantChangeType turns a VT_R8 into a BSTR and wraps it in
        // quotes as the journal shows text, so the expected text follows the same conversion
        // instead of a fixed digit count.
        VARIANT number, converted;
        VariantInit(&number);
        VariantInit(&converted);
        V_VT(&number) = VT_R8;
        V_R8(&number) = v;
        VariantChangeType(&converted, &number, 0, VT_BSTR);
        std::wstring out = L"\"" + std::wstring(V_BSTR(&converted)) + L"\"";
        // Only converted holds an allocated BSTR; number is a plain VT_R8 and needs no clearing.
        VariantClear(&converted);
        return out;
    }
};

}  // namespace

TEST_F(FamilyMembers, LocationVariablesJoinTheTableOrGetTheirTextInNameOrder) {
    metaObjectC tree = metatest::parsed(
        paramText({{"Shaft A", "Cube", {1}, 0, {1, 2, 3, 0, 0, -45}}}, {{"M1", {0}}, {"M2", {0}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    seCom::dispatchPtrT m1 = addMember(part, L"M1");
    clearJournal();
    // The location {1, 2, 3, 0, 0, -45} gives translations 1, 2 and 3, and the -45 degrees arrives
    // as 5.497787143782138 radians (315 degrees) on the X rotation; the six variables come in name
    // order.
    FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 0), part, m1);
    // Member 1 lists none: each part variable joins the table and gets its value.
    EXPECT_EQ(valueCalls(), (linesT{L"12 Variable Shaft_A_csys_X_Rotation", L"17 1 5.497787143782138",
                                    L"12 Variable Shaft_A_csys_X_Translation", L"17 2 1",
                                    L"12 Variable Shaft_A_csys_Y_Rotation", L"17 3 0",
                                    L"12 Variable Shaft_A_csys_Y_Translation", L"17 4 2",
                                    L"12 Variable Shaft_A_csys_Z_Rotation", L"17 5 0",
                                    L"12 Variable Shaft_A_csys_Z_Translation", L"17 6 3"}));

    // Member 2 lists them (the table's columns): the column first, then the text.
    seCom::dispatchPtrT m2 = addMember(part, L"M2");
    clearJournal();
    FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 1), part, m2);
    linesT calls = valueCalls();
    // Twelve lines for six variables: for each, the column value (17) and then the variable's text
    // (8), so calls[0] and calls[1] belong to X rotation and calls[11] to Z translation.
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[0], L"17 1 5.497787143782138");
    EXPECT_EQ(calls[1], L"8 Variable Shaft_A_csys_X_Rotation " + text(5.497787143782138));
    EXPECT_EQ(calls[11], L"8 Variable Shaft_A_csys_Z_Translation " + text(3));
    // The stand-in read the text back to the same number.
    for (const auto& v : modelOf(part).variables)
        if (v.first == L"Shaft_A_csys_X_Rotation") EXPECT_DOUBLE_EQ(v.second, 5.497787143782138);
    // members[1] is the second member, M2; it keeps one value per placement variable, and the last
    // of the six holds the 3 of the Z translation text.
    const auto& member = modelOf(part).family.members[1];
    ASSERT_EQ(member.values.size(), 6u);
    EXPECT_DOUBLE_EQ(member.values[5].second, 3);
}

TEST_F(FamilyMembers, AxisOnlyLocationsAndVariablesNobodyKnows) {
    // Type 4 (0, 0, 90): no translation, the angle about Z first.
    metaObjectC tree = metatest::parsed(paramText({{"Cap", "Cube", {1}, 4, {0, 0, 90}}}, {{"M1", {0}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    // The part loses its Y rotation variable: that pair changes nothing.
    auto& vars = modelOf(part).variables;
    vars.erase(std::remove_if(vars.begin(), vars.end(), [](const auto& v) { return v.first == L"Cap_csys_Y_Rotation"; }),
               vars.end());
    seCom::dispatchPtrT m1 = addMember(part, L"M1");
    clearJournal();
    FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 0), part, m1);
    linesT calls = valueCalls();
    // Five remaining variables with two lines each give ten; 90 degrees arrives as
    // 1.5707963267948966 radians, half of pi, in column 1, and column 2 gets 0.
    EXPECT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[1], L"17 1 1.5707963267948966");
    EXPECT_EQ(calls[3], L"17 2 0");

    // A member listing the variable while the table has no variable columns
    // gets only the text.
    seCom::dispatchPtrT fresh = newPart();
    // The new part gets only the X rotation variable, with text "0" and the third argument left
    // missing, and no table columns.
    seCom::dispatchPtrT variables = seCom::getObject(fresh, did::partDocument::Variables);
    seCom::callObject(variables, did::variables::Add, {seCom::bstr(L"Cap_csys_X_Rotation"), seCom::bstr(L"0"), seCom::missing()});
    seCom::dispatchPtrT lone = addMember(fresh, L"lone");
    // listMemberVariable marks the variable as listed by the member without adding it to the
    // table.
    ASSERT_EQ(sestandin::listMemberVariable(lone, L"Cap_csys_X_Rotation"), S_OK);
    clearJournal();
    // setupLocation runs directly on the tree's first location, named "Cap csys", so only that
    // location's calls reach the journal.
    m3dParamLocationC location = m3dParamDocumentC(tree.getTreePtr(), 0).getLocation(0);
    setupLocation(location, fresh, lone, mzComStringC("Cap csys"));
    EXPECT_EQ(valueCalls(), (linesT{L"8 Variable Cap_csys_X_Rotation " + text(1.5707963267948966)}));
}

TEST_F(FamilyMembers, TheLookupsAnswerEmptyForOtherKindsAndRefuseMissingInterfaces) {
    metaObjectC tree = metatest::parsed(paramText({{"Tip 2", "Cone", {3, 8}}}, {{"M1", {0}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    seCom::dispatchPtrT m1 = addMember(part, L"M1");
    FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 0), part, m1);
    seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
    // Columns 1 and 2 are the cone's dimensions, 3 on its placement variables.
    EXPECT_TRUE(getSafeFamilyDimensionByIndex(members, seCom::i4(1)));
    EXPECT_FALSE(getSafeFamilyVariableByIndex(members, seCom::i4(1)));
    EXPECT_TRUE(getSafeFamilyVariableByIndex(members, seCom::i4(3)));
    EXPECT_FALSE(getSafeFamilyDimensionByIndex(members, seCom::i4(3)));
    EXPECT_TRUE(getFamilyDimension(m1, L"Tip_2_H"));
    // Lookup by name is case-sensitive: only the exact "Tip_2_H" matches.
    EXPECT_FALSE(getFamilyDimension(m1, L"tip_2_H"));

    seCom::dispatchPtrT empty = addMember(newPart(), L"nothing");
    clearJournal();
    // A member of a new part with no columns answers false after reading the count once.
    EXPECT_FALSE(getFamilyDimension(empty, L"Tip_2_H"));
    EXPECT_EQ(calls().size(), 1u);  // the count alone

    // The next QueryInterface on a Variable fails, and getFamilyVariable turns that into a
    // _com_error carrying E_POINTER.
    sestandin::seJournalC::instance().addFailure({L"Variable", L"QueryInterface"});
    try {
        getFamilyVariable(m1, L"Tip_2_csys_X_Rotation");
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // A null member dispatch throws as well.
    EXPECT_THROW(getFamilyDimension(seCom::dispatchPtrT(), L"x"), _com_error);
}

TEST_F(FamilyMembers, EachKindSetsItsDimensionsInNameOrderIntoTheMemberAndItsColumns) {
    // Each case pairs a feature with the lines expected after the placement variables: a 0 line
    // putting the dimension value, then a 17 line writing it into its column.
    struct caseS {
        featureS feature;
        linesT dimensionCalls;
    };
    // Cube, TruncatedCone, Torus and TorusSegment make no dimension calls, so only the twelve
    // placement lines appear for them.
    const caseS cases[] = {
        {{"Tip 2", "Cone", {3, 8}}, {L"0 Dimension Tip_2_H 8", L"17 2 8", L"0 Dimension Tip_2_R 3", L"17 1 3"}},
        {{"Block A", "Cuboid", {6, 4, 2}},
         {L"0 Dimension Block_A_B 6", L"17 2 6", L"0 Dimension  2", L"17 3 2", L"0 Dimension Block_A_T 4", L"17 1 4"}},
        {{"Ball", "Sphere", {4}}, {L"0 Dimension Ball_R 8", L"17 1 8"}},
        {{"Pin", "Cylinder", {12.5, 40}}, {L"0 Dimension Pin_H 40", L"17 1 40", L"0 Dimension Pin_R 12.5", L"17 2 12.5"}},
        {{"Box", "Cube", {6}}, {}},
        {{"Cap", "TruncatedCone", {5, 2, 9}}, {}},
        {{"Ring", "Torus", {2, 7}}, {}},
        {{"Arc", "TorusSegment", {2, 7, 45}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feature.type);
        // Each case builds its own tree and part, so no table state carries from one case to the
        // next.
        metaObjectC tree = metatest::parsed(paramText({c.feature}, {{"M1", {0}}}).c_str());
        seCom::dispatchPtrT part = buildDefaults(tree);
        seCom::dispatchPtrT m1 = addMember(part, L"M1");
        clearJournal();
        FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 0), part, m1);
        linesT all = valueCalls(), dims;
        // After the twelve calls of the six placement variables.
        ASSERT_GE(all.size(), 12u);
        // dims takes every line after the first twelve.
        dims.assign(all.begin() + 12, all.end());
        EXPECT_EQ(dims, c.dimensionCalls);
    }
}

TEST_F(FamilyMembers, ADuplicateColumnGetsTheValueAndAMissingDimensionEndsTheInstance) {
    metaObjectC tree = metatest::parsed(paramText({{"Tip 2", "Cone", {3, 8}}}, {{"M1", {0}}}).c_str());
    seCom::dispatchPtrT part = buildDefaults(tree);
    seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
    // The variable in column 1 is the cone's radius; adding it again makes column 3 a second
    // column for the same variable.
    seCom::dispatchPtrT radius = seCom::getObject(members, did::familyMembers::Variable, {seCom::i4(1)});
    seCom::call(members, did::familyMembers::AddFamilyVariable, {seCom::disp(radius)});
    seCom::dispatchPtrT m1 = addMember(part, L"M1");
    clearJournal();
    FeatureFactoryC::instance().CreateFeatures(instanceOf(tree, 0), part, m1);
    linesT all = valueCalls();
    // The single put of Tip_2_R's 3 is written into both of its columns, 1 and 3.
    EXPECT_EQ(linesT(all.end() - 3, all.end()), (linesT{L"0 Dimension Tip_2_R 3", L"17 1 3", L"17 3 3"}));

    // A cuboid whose depth did not join: "_B" is set, then E_POINTER.
    metaObjectC cuboid = metatest::parsed(paramText({{"Block A", "Cuboid", {6, 4, 2}}}, {{"M1", {0}}}).c_str());
    // The answer holds for every DimensionType query while the bodies are built and is removed
    // before the member is added, so only the body build sees type 2.
    answerDimensionType(2);
    seCom::dispatchPtrT block = buildDefaults(cuboid);
    seJournalC::instance().clearFailures();
    seCom::dispatchPtrT member = addMember(block, L"M1");
    clearJournal();
    try {
        FeatureFactoryC::instance().CreateFeatures(instanceOf(cuboid, 0), block, member);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    all = valueCalls();
    // Only the B dimension is put and written to column 2 before the build throws, so the
    // dimensions after it are never reached.
    EXPECT_EQ(linesT(all.begin() + 12, all.end()), (linesT{L"0 Dimension Block_A_B 6", L"17 2 6"}));
}
