// The choice of the connection point's drilling among a placed assembly's
// negative members, and the references the hole road makes.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "m3dAsm.h"
#include "metaTestHelpers.h"
#include "placementStrategiesHoles.h"
#include "seCall.h"
#include "seOccurrences.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace PlacementStrategies;
using metatest::parsed;
using seCom::dispatchPtrT;

namespace {

// A member holding a negative part with one drilling, at the unit base
// of the assembly's tree.
std::string negativeMember(const char* mat, const char* direction, double depth, const char* unitBase = "1000") {
    char text[600];
    std::snprintf(text, sizeof text,
                  "MEMBER { MAT { %s } PART { MTYP { NEG } PARTPREFS { UNITBASE { %s } } "
                  "ITEMS { DRILLING { STARTPOINT { 0 0 0 } DIRECTION { %s } DEPTH { %.12g } DIAMETER { 0.004 } } } } } ",
                  mat, unitBase, direction, depth);
    return text;
}
const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

std::string assembly(const std::string& members, const char* unitBase = "1000") {
    return std::string("ASSEMBLY { ASMPREFS { UNITBASE { ") + unitBase + " } } " + members + "}";
}

// A connection point frame with Z = (0, 0, 1) at the position.
void cpAt(double z, double out[16]) {
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

}  // namespace

TEST(DrillingChoice, DepthOffsetAndShiftFollowTheDirectionsAndTheFlag) {
    struct caseS {
        const char* direction;
        double cpZ;
        bool directionNotNegative;
        double t, offset, shift;
    };
    const caseS cases[] = {
        {"0 0 1", 0.003, true, 0.003, 0, 0.003},
        {"0 0 1", 0.003, false, 0.003, 0.003, 0},
        {"0 0 -1", -0.003, true, 0.003, -0.003, -0.003},
        {"0 0 -1", -0.003, false, 0.003, -0.003, -0.003},
        // The ends of the drilling still match.
        {"0 0 -1", -0.005, true, 0.005, -0.005, -0.005},
        {"0 0 1", 0.0, true, 0.0, 0, 0},
    };
    for (const caseS& c : cases) {
        metaObjectC tree = parsed(assembly(negativeMember(kIdentity, c.direction, 0.005)).c_str());
        m3dAsmC placed(tree, 0);
        double cp[16];
        cpAt(c.cpZ, cp);
        cpDrillingChoiceS choice = chooseConnectionPointDrilling(placed, cp, c.directionNotNegative, -1);
        SCOPED_TRACE(std::string(c.direction) + " at " + std::to_string(c.cpZ));
        EXPECT_TRUE(choice.matched);
        EXPECT_FALSE(choice.invalidDrilling);
        EXPECT_EQ(choice.memberIndex, 0);
        EXPECT_NEAR(choice.t, c.t, 1e-12);
        EXPECT_NEAR(choice.offset, c.offset, 1e-12);
        EXPECT_NEAR(choice.shift, c.shift, 1e-12);
    }
}

TEST(DrillingChoice, TheMemberThatReachesThePointWinsElseTheFirstOpposingOne) {
    // Member 0 is no negative part; member 1 lies 0.02 away; member 2 holds
    // the point.
    std::string members = "MEMBER { MAT { " + std::string(kIdentity) + " } PART { ITEMS { } } } " +
                          negativeMember("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0.02 1", "0 0 1", 0.005) +
                          negativeMember(kIdentity, "0 0 1", 0.005);
    metaObjectC tree = parsed(assembly(members).c_str());
    m3dAsmC placed(tree, 0);
    double cp[16];
    cpAt(0.004, cp);
    cpDrillingChoiceS choice = chooseConnectionPointDrilling(placed, cp, true, -1);
    EXPECT_TRUE(choice.matched);
    EXPECT_EQ(choice.memberIndex, 2);

    // Beyond every depth: the second pass takes the first drilling against
    // the connection point's axis, offset and shift -t.
    std::string second = negativeMember(kIdentity, "0 0 1", 0.005) + negativeMember(kIdentity, "0 0 -1", 0.005);
    metaObjectC beyond = parsed(assembly(second).c_str());
    m3dAsmC farPlaced(beyond, 0);
    cpAt(0.5, cp);
    choice = chooseConnectionPointDrilling(farPlaced, cp, true, -1);
    EXPECT_TRUE(choice.matched);
    EXPECT_EQ(choice.memberIndex, 1);
    EXPECT_NEAR(choice.offset, 0.5, 1e-12);
    EXPECT_NEAR(choice.shift, 0.5, 1e-12);

    // None opposes: the caller's index stays, nothing is shifted, the last
    // drilling examined is used.
    metaObjectC along = parsed(assembly(negativeMember(kIdentity, "0 0 1", 0.005)).c_str());
    m3dAsmC alongPlaced(along, 0);
    choice = chooseConnectionPointDrilling(alongPlaced, cp, true, 7);
    EXPECT_FALSE(choice.matched);
    EXPECT_EQ(choice.memberIndex, 7);
    EXPECT_EQ(choice.offset, 0.0);
    EXPECT_EQ(choice.shift, 0.0);
    EXPECT_TRUE(choice.drilling.isValid());
}

TEST(DrillingChoice, ANegativeMemberWithoutDrillingEndsTheSearchEvenBeforeAMatch) {
    std::string members = "MEMBER { MAT { " + std::string(kIdentity) + " } PART { MTYP { NEG } ITEMS { } } } " +
                          negativeMember(kIdentity, "0 0 1", 0.005);
    metaObjectC tree = parsed(assembly(members).c_str());
    m3dAsmC placed(tree, 0);
    double cp[16];
    cpAt(0.003, cp);
    cpDrillingChoiceS choice = chooseConnectionPointDrilling(placed, cp, true, -1);
    EXPECT_TRUE(choice.invalidDrilling);
    EXPECT_FALSE(choice.matched);
}

TEST(DrillingChoice, AnAssemblyInMillimetresIsReadInOneUnitAfterTheUnitChange) {
    // Unit base 1: "DEPTH" 5 mm, the member 10 mm up; the connection point
    // is Solid Edge's, 15 mm up.
    std::string member = negativeMember("1 0 0 0 0 1 0 0 0 0 1 0 0 0 10 1", "0 0 1", 5, "1");
    metaObjectC tree = parsed(assembly(member, "1").c_str());
    m3dAsmC placed(tree, 0);
    m3dDocumentC document(tree, 0);
    bringToSolidEdgeUnits(document, placed);
    double cp[16];
    cpAt(0.015, cp);
    cpDrillingChoiceS choice = chooseConnectionPointDrilling(placed, cp, true, -1);
    EXPECT_TRUE(choice.matched);
    EXPECT_EQ(choice.memberIndex, 0);
    EXPECT_NEAR(choice.t, 0.005, 1e-12);
    EXPECT_NEAR(choice.drilling.getDepth(), 0.005, 1e-12);

    // A tree already at 1000 stays as it is.
    metaObjectC se = parsed(assembly(negativeMember(kIdentity, "0 0 1", 0.005)).c_str());
    m3dAsmC sePlaced(se, 0);
    m3dDocumentC seDocument(se, 0);
    std::string before = metatest::textOf(se.getTreePtr());
    bringToSolidEdgeUnits(seDocument, sePlaced);
    EXPECT_EQ(metatest::textOf(se.getTreePtr()), before);
}

namespace {

class HoleReferences : public setoolstest::toolsFixtureC {
protected:
    // The plate saved in the test's scratch folder and placed once, with
    // the identity matrix, in a new assembly.
    void placePlate(dispatchPtrT& top, dispatchPtrT& occurrence) {
        namespace did = solidedge::dispid;
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::wstring dir = testsupport::scratchDir(L"placement-references-" + std::wstring(test, test + strlen(test)));
        std::wstring file = dir + L"\\plate.par";
        dispatchPtrT part = plate(false);
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        top = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        seCom::doubleArrayC identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        occurrence = seCom::callObject(seCom::getObject(top, did::assemblyDocument::Occurrences),
                                       did::occurrences::AddWithMatrix,
                                       {seCom::bstr(file.c_str()), seCom::arrayRef(identity.ref())});
    }
};

}  // namespace

TEST_F(HoleReferences, AFaceOfATopLevelOccurrenceIsReferencedInTheAssemblyAndLeadsBackToIt) {
    dispatchPtrT top, occurrence;
    placePlate(top, occurrence);
    TeskCadWin::invokeHelperC helper;
    IDispatch* raw = nullptr;
    helper.getProperty(occurrence, "PartDocument", raw);
    dispatchPtrT placedPart(raw, false);
    dispatchPtrT face = itemOf(bodyFaces(placedPart, 1), 1);

    dispatchPtrT reference;
    createNestedReference(top, occurrence, face, reference);
    ASSERT_TRUE(reference);
    // The assembly's own reference, which leads back to the face through its
    // "Object" (it is not of the pick's reference type that
    // resolveReferenceObject unwraps), and to the occurrence through 7.
    EXPECT_EQ(TeskCadWin::getDispatchType(reference), -1879909117L);  // 0x8FF2DD03
    EXPECT_TRUE(seCom::sameObject(seCom::byName::getObject(reference, L"Object"), face));
    EXPECT_TRUE(seCom::sameObject(getReferenceOccurrence(reference), occurrence));
}

namespace {

// The assembly document as the CAD system offers it to a caller that knows
// only the member's name: "CreateReference" has no dispatch id the caller
// may rely on (the stand-in's own is refused here), so only the id the
// document gives for the name reaches it. Every other member and every
// interface are the document's.
class byNameOnlyDocumentC final : public IDispatch {
public:
    static constexpr DISPID kGivenId = 0x7F00042F;
    explicit byNameOnlyDocumentC(IDispatch* document) : document_(document) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return document_->QueryInterface(iid, out);  // IUnknown: the document's identity
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count_); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count_); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return document_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return document_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* names, UINT c, LCID l, DISPID* ids) override {
        HRESULT hr = document_->GetIDsOfNames(r, names, c, l, ids);
        if (SUCCEEDED(hr) && c >= 1 && ids[0] == solidedge::dispid::assemblyDocument::CreateReference) {
            ids[0] = kGivenId;
            ++lookups;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override {
        if (d == solidedge::dispid::assemblyDocument::CreateReference) {
            ++refused;
            return DISP_E_MEMBERNOTFOUND;
        }
        if (d == kGivenId) d = solidedge::dispid::assemblyDocument::CreateReference;
        return document_->Invoke(d, r, l, f, p, v, e, a);
    }
    long count() const { return count_; }
    int lookups = 0, refused = 0;

private:
    dispatchPtrT document_;
    long count_ = 1;  // the test's own
};

}  // namespace

TEST_F(HoleReferences, TheReferenceIsAskedOfTheAssemblyByItsMembersName) {
    dispatchPtrT top, occurrence;
    placePlate(top, occurrence);
    dispatchPtrT placedPart = seCom::byName::getObject(occurrence, L"PartDocument");
    dispatchPtrT face = itemOf(bodyFaces(placedPart, 1), 1);

    byNameOnlyDocumentC assembly(top);
    dispatchPtrT reference;
    {
        dispatchPtrT held(&assembly);
        EXPECT_NO_THROW(createNestedReference(held, occurrence, face, reference));
    }
    EXPECT_EQ(assembly.refused, 0);
    EXPECT_EQ(assembly.lookups, 1);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(seCom::sameObject(seCom::byName::getObject(reference, L"Object"), face));
    EXPECT_TRUE(seCom::sameObject(getReferenceOccurrence(reference), occurrence));
    EXPECT_EQ(assembly.count(), 1);
}
