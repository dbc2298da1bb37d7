// Occurrence options from meta documents, and the occurrence services over
// an assembly holding a sub-assembly and a part in the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "m3dAsm.h"
#include "m3dPart.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "mzComPath.h"
#include "seErrors.h"
#include "seOccurrences.h"
#include "seToolsFixture.h"
#include "testSupport.h"
#include "uiStackTestHelpers.h"

using namespace setoolstest;
using seCom::dispatchPtrT;

namespace {

class Occurrences : public toolsFixtureC {
protected:
    // SetUp builds every test's layout: the part file is saved, then a sub-assembly holding it is
    // saved, then a top assembly places the sub-assembly, moved by (10,0,0), and the part, at
    // identity. The base SetUp runs first because newPart and add depend on it, and each file is
    // saved before it is placed because placement goes by file path.
    void SetUp() override {
        toolsFixtureC::SetUp();
        // A folder per test: ctest runs the cases side by side, each
        // writing its own files.
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each byte of the test name becomes one wide character. Test names are C++ identifiers,
        // so this widening is enough to give every case its own folder.
        dir = testsupport::scratchDir(L"secomtools-occurrences-" + std::wstring(test, test + strlen(test)));
        partFile = dir + L"\\bolt.par";
        subFile = dir + L"\\group.asm";
        dispatchPtrT part = newPart();
        seCom::call(part, did::document::SaveAs, {seCom::bstr(partFile.c_str())});
        dispatchPtrT sub(add(L"SolidEdge.AssemblyDocument").get());
        placeInto(sub, partFile, nullptr);
        seCom::call(sub, did::document::SaveAs, {seCom::bstr(subFile.c_str())});
        top = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        // Identity rotation with the translation (10,0,0) in elements 12 to 14. This is the
        // row-vector layout that the point mapping in the matrix test reads.
        double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
        // Placement order fixes the collection order: subOcc is item 1 and partOcc is item 2 of
        // the top's occurrences. The walk, list and reopened-file tests depend on this order.
        subOcc = placeInto(top, subFile, moved);
        partOcc = placeInto(top, partFile, nullptr);
        // The part inside the sub-assembly, as the sub-assembly's own occurrence.
        dispatchPtrT subs = byName(subOcc, "SubOccurrences");
        // ThisAsOccurrence turns the sub-occurrence into the occurrence object that the services
        // take. The tests compare that object by pointer, so inner is the reference pointer for
        // the bolt inside the sub-assembly.
        inner = byName(itemOf(subs, 1), "ThisAsOccurrence");
    }

    // Places a file into an assembly through AddWithMatrix and returns the new occurrence. A null
    // matrix means the identity, and the 16 doubles are passed as an array reference.
    dispatchPtrT placeInto(IDispatch* assembly, const std::wstring& file, const double* matrix) {
        static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        seCom::doubleArrayC m(matrix ? matrix : identity, 16);
        dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        return seCom::callObject(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
    }
    // Reads a property by name through the invoke helper. out starts as null, so a getter that
    // fails yields an empty pointer instead of garbage, which is what the failure rows expect.
    static dispatchPtrT byName(IDispatch* o, const char* name) {
        TeskCadWin::invokeHelperC helper;
        IDispatch* out = nullptr;
        helper.getProperty(o, name, out);
        return dispatchPtrT(out, false);
    }
    static dispatchPtrT itemOf(IDispatch* collection, long i) {
        // DISPID 0 is the collection's default member, invoked as either a method or a property
        // get. The index is 1-based, so item 1 is the first occurrence.
        return seCom::objectOf(seCom::invoke(collection, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(i)}));
    }

    // dir is unique per test; partFile and subFile are the saved bolt and sub-assembly paths
    // inside it.
    std::wstring dir, partFile, subFile;
    // top is the open assembly; subOcc and partOcc are its two occurrences; inner is the bolt
    // inside subOcc.
    dispatchPtrT top, subOcc, partOcc, inner;
};

// An option "adjustable" with a text on a document node.
void setAdjustable(metaTreePtrT node, const char* text) {
    // Writes the text into the node's "adjustable" creation setting. readOccurrenceProps reads it
    // back from there.
    mDocumentC(node, 0).getCreationOptions().getSetting(mzComStringC("adjustable"), 1).setValue(mzComStringC(text));
}

}  // namespace

// The assembly's own "1" sets adjustable. The first MEMBER holds only an ASSEMBLY, so the search
// passes over it to the second MEMBER's PART, whose "-1" sets makeAdjustable. Both flags therefore
// come out true.
TEST_F(Occurrences, OptionsComeFromTheAssemblyAndItsFirstMemberWithAPart) {
    {
        metaObjectC assembly(mzComStringC("ASSEMBLY"), 1);
        setAdjustable(assembly.getTreePtr(), "1");
        metaObjectC first(assembly.appendNewChild("MEMBER"), 0);
        first.appendNewChild("ASSEMBLY");
        metaObjectC second(assembly.appendNewChild("MEMBER"), 0);
        setAdjustable(second.appendNewChild("PART"), "-1");
        OccurrenceProps props;
        EXPECT_TRUE(readOccurrenceProps(props, assembly));
        EXPECT_TRUE(props.adjustable);
        EXPECT_TRUE(props.makeAdjustable);
    }
    {
        metaObjectC empty(mzComStringC("ASSEMBLY"), 1);
        OccurrenceProps props;
        props.makeAdjustable = true;
        // With no options, both flags are overwritten to false even though makeAdjustable was set
        // beforehand. The read resets rather than keeps.
        readOccurrenceProps(props, empty);
        EXPECT_FALSE(props.makeAdjustable);
        EXPECT_FALSE(props.adjustable);
    }
    // For a PART node, "0" and the empty text give false, while "1" and "-1" give true. A part
    // only ever sets makeAdjustable; adjustable stays false in every case.
    struct caseS {
        const char* text;
        bool adjustable;
    } cases[] = {{"0", false}, {"", false}, {"1", true}, {"-1", true}};
    for (const auto& c : cases) {
        metaObjectC part(mzComStringC("PART"), 1);
        setAdjustable(part.getTreePtr(), c.text);
        OccurrenceProps props;
        readOccurrenceProps(props, part);
        EXPECT_EQ(props.makeAdjustable, c.adjustable) << c.text;
        EXPECT_FALSE(props.adjustable);
    }
    metaObjectC drawing(mzComStringC("DRAWING"), 1);
    OccurrenceProps props;
    props.adjustable = props.makeAdjustable = true;
    EXPECT_TRUE(readOccurrenceProps(props, drawing));
    EXPECT_TRUE(props.adjustable && props.makeAdjustable);
}

TEST_F(Occurrences, TheParentIsTheContainerOrTheSubAssemblyOccurrence) {
    // Occurrences placed directly in the top have the top document itself as their parent. The
    // bolt inside the sub-assembly has the sub-assembly's occurrence as its parent instead.
    EXPECT_EQ(getParentOcc(top, partOcc).GetInterfacePtr(), top.GetInterfacePtr());
    EXPECT_EQ(getParentOcc(top, subOcc).GetInterfacePtr(), top.GetInterfacePtr());
    EXPECT_EQ(getParentOcc(top, inner).GetInterfacePtr(), subOcc.GetInterfacePtr());
    // The same occurrence asked for again is the same object.
    dispatchPtrT again = byName(itemOf(byName(subOcc, "SubOccurrences"), 1), "ThisAsOccurrence");
    EXPECT_EQ(again.GetInterfacePtr(), inner.GetInterfacePtr());
    // An occurrence placed in an unrelated assembly has no parent in top. A part document used as
    // the container finds nothing either.
    dispatchPtrT foreign(add(L"SolidEdge.AssemblyDocument").get());
    dispatchPtrT stranger = placeInto(foreign, partFile, nullptr);
    EXPECT_FALSE(getParentOcc(top, stranger));
    EXPECT_FALSE(getParentOcc(newPart(), partOcc));
}

namespace {

// A second interface pointer of an object: its own IDispatch, the object's
// identity (IUnknown) and members.
class tearOffC final : public IDispatch {
public:
    explicit tearOffC(IDispatch* object) : object_(object) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        // Only this path hands out the wrapped object's pointers. A caller that asks for IUnknown
        // gets the object's own identity and takes no reference on the wrapper.
        return object_->QueryInterface(iid, out);  // IUnknown: the object's identity
    }
    // The count is only tracked and never frees anything, since the wrapper lives on the test's
    // stack. Starting at 1 lets the test check that every AddRef made by the services was matched
    // by a Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count_); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count_); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return object_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return object_->GetTypeInfo(i, l, t); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return object_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override {
        return object_->Invoke(d, r, l, f, p, v, e, a);
    }
    long count() const { return count_; }

private:
    dispatchPtrT object_;
    long count_ = 1;  // the test's own
};

}  // namespace

TEST_F(Occurrences, AnotherInterfacePointerOfTheSameOccurrenceIsFound) {
    tearOffC second(inner);
    // If the wrapper's pointer equalled inner's, the lookups below would prove nothing about
    // matching by identity, so the test stops here.
    ASSERT_NE(static_cast<IDispatch*>(&second), inner.GetInterfacePtr());
    // The parent is found even though the child's pointer is not the one the collections hand out.
    EXPECT_EQ(getParentOcc(top, &second).GetInterfacePtr(), subOcc.GetInterfacePtr());
    tearOffC top2(partOcc);
    EXPECT_EQ(getParentOcc(top, &top2).GetInterfacePtr(), top.GetInterfacePtr());
    // Both counts are back at 1, so any IDispatch reference the services took on the wrappers was
    // released again.
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(top2.count(), 1);
}

TEST_F(Occurrences, TheMatrixOfAnOccurrenceInAMovedSubAssemblyMapsIntoTheTop) {
    // A quarter turn about z: row 0 is (0,1,0) and row 1 is (-1,0,0), with no translation. It is
    // applied to the bolt inside the sub-assembly.
    double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    seCom::doubleArrayC m(turned, 16);
    seCom::call(inner, did::occurrence::PutMatrix, {seCom::arrayRef(m.ref()), seCom::vbool(true)});
    double result[16];
    getOccurrenceMatrix(inner, top, result);
    double p[3] = {1, 0, 0}, q[3];
    // Maps the point as a row vector, p·rotation + translation in elements 12 to 14. For (1,0,0),
    // inner's turn gives (0,1,0), and the sub-assembly's move of (10,0,0) then gives (10,1,0),
    // which the next three checks expect.
    for (int c = 0; c < 3; ++c) q[c] = p[0] * result[c] + p[1] * result[4 + c] + p[2] * result[8 + c] + result[12 + c];
    EXPECT_NEAR(q[0], 10, 1e-12);
    EXPECT_NEAR(q[1], 1, 1e-12);
    EXPECT_NEAR(q[2], 0, 1e-12);
    // A part document is not an occurrence, so reading its matrix raises _com_error.
    EXPECT_THROW(getOccurrenceMatrix(newPart(), top, result), _com_error);
}

TEST_F(Occurrences, AnAssemblyFileKeepsWhereItsOccurrencesStandAndTheirFlags) {
    double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    seCom::doubleArrayC m(turned, 16);
    seCom::call(partOcc, did::occurrence::PutMatrix, {seCom::arrayRef(m.ref()), seCom::vbool(true)});
    TeskCadWin::invokeHelperC helper;
    ASSERT_EQ(helper.putProperty(partOcc, "Adjustable", true), 0);
    // The helper is reused for the next call, so the property argument is cleared before
    // MakeAdjustablePart is invoked.
    helper.clearArguments();
    ASSERT_EQ(helper.invoke(partOcc, "MakeAdjustablePart", DISPATCH_METHOD), 0);
    std::wstring file = dir + L"\\top.asm";
    DeleteFileW(file.c_str());
    seCom::call(top, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(top, did::document::Close);
    // These pointers belong to the closed document, so they are dropped before it is reopened.
    subOcc = partOcc = inner = nullptr;
    top = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(top);

    dispatchPtrT occurrences = seCom::getObject(top, did::assemblyDocument::Occurrences);
    auto matrixOf = [&](long i) {
        // GetMatrix fills the 16 values through the array reference. The array starts as zeros so
        // that any value left unfilled shows up as a mismatch.
        seCom::doubleArrayC out(std::vector<double>(16, 0.0).data(), 16);
        seCom::call(itemOf(occurrences, i), did::occurrence::GetMatrix, {seCom::arrayRef(out.ref())});
        return out.values();
    };
    // Item 1, the sub-assembly, keeps its (10,0,0) move across save and reopen; item 2 keeps the
    // turned matrix with (5,6,7).
    EXPECT_EQ(matrixOf(1), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}));
    EXPECT_EQ(matrixOf(2), std::vector<double>(turned, turned + 16));
    auto adjustable = [&](long i) {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(helper.getProperty(itemOf(occurrences, i), "Adjustable", v), 0);
        bool on = v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE;
        VariantClear(&v);
        return on;
    };
    EXPECT_FALSE(adjustable(1));
    EXPECT_TRUE(adjustable(2));
    // The made-adjustable flag has no getter: the file's line shows it.
    std::ifstream in(testsupport::narrow(file));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The part's line in the file ends with its translation followed by both flags. This is the
    // only way to check the made-adjustable flag.
    EXPECT_NE(text.find(" 5 6 7 1 adjustable 1 made 1\n"), std::string::npos) << text;
}

TEST_F(Occurrences, MakingAdjustableWalksEveryPartOccurrenceAndResetsTheOptions) {
    OccurrenceProps props;
    props.makeAdjustable = true;
    props.fileName = mzComStringC("pending.par");
    clearJournal();
    dispatchPtrT top2(add(L"SolidEdge.AssemblyDocument").get());
    dispatchPtrT placedSub = placeInto(top2, subFile, nullptr);
    // The journal is cleared again after placement, so only calls made by makeAdjustableOcc are
    // counted.
    clearJournal();
    // On a sub-assembly occurrence, the service descends to the single bolt inside it and calls
    // MakeAdjustablePart there. It never puts Adjustable, then resets makeAdjustable, adjustable
    // and fileName in props.
    EXPECT_TRUE(makeAdjustableOcc(placedSub, props));
    int makes = 0, puts = 0;
    for (const auto& e : seJournalC::instance().entries()) {
        if (e.member == L"MakeAdjustablePart") ++makes;
        if (e.member == L"Adjustable") ++puts;
    }
    EXPECT_EQ(makes, 1);  // the part inside the sub-assembly
    EXPECT_EQ(puts, 0);
    EXPECT_FALSE(props.makeAdjustable);
    EXPECT_FALSE(props.adjustable);
    EXPECT_TRUE(props.fileName.isEmpty());
}

TEST_F(Occurrences, MakingAdjustableReachesPartOccurrencesAtAnyDepthAndPutsNoAdjustable) {
    // outer.asm holds group.asm (which holds the bolt) and the bolt itself.
    std::wstring outerFile = dir + L"\\outer.asm";
    dispatchPtrT outer(add(L"SolidEdge.AssemblyDocument").get());
    placeInto(outer, subFile, nullptr);
    placeInto(outer, partFile, nullptr);
    seCom::call(outer, did::document::SaveAs, {seCom::bstr(outerFile.c_str())});
    dispatchPtrT host(add(L"SolidEdge.AssemblyDocument").get());
    // host places outer, so the bolt inside group sits two levels below the placed occurrence and
    // the loose bolt sits one level below.
    dispatchPtrT placed = placeInto(host, outerFile, nullptr);
    OccurrenceProps props;
    props.makeAdjustable = true;
    clearJournal();
    EXPECT_TRUE(makeAdjustableOcc(placed, props));
    std::vector<std::wstring> made;
    int puts = 0;
    for (const auto& e : seJournalC::instance().entries()) {
        if (e.member == L"MakeAdjustablePart") made.push_back(e.object);
        if (e.member == L"Adjustable") ++puts;
    }
    // Both part occurrences are reached whatever their depth, and the sub-assemblies themselves
    // get no call.
    EXPECT_EQ(made.size(), 2u);  // the bolt two levels down and the one a level down
    EXPECT_EQ(puts, 0);
    EXPECT_FALSE(props.makeAdjustable);
    EXPECT_FALSE(props.adjustable);
}

namespace {
// Collects every occurrence handed to the callback. stopAt is the 1-based count at which record
// ends the walk; -1 never stops it.
struct walkS {
    std::vector<IDispatch*> seen;
    int stopAt = -1;
};
// Returning a non-empty pointer ends forEachOccurrence and becomes its result; returning an empty
// pointer lets the walk go on.
dispatchPtrT record(void* context, dispatchPtrT occurrence) {
    auto* w = static_cast<walkS*>(context);
    w->seen.push_back(occurrence.GetInterfacePtr());
    if (int(w->seen.size()) == w->stopAt) return occurrence;
    return dispatchPtrT();
}
}  // namespace

TEST_F(Occurrences, TheWalkSkipsSubAssemblyOccurrencesAndStopsAtAResult) {
    walkS all;
    dispatchPtrT subDocument = byName(subOcc, "OccurrenceDocument");
    // The sub-assembly document holds one occurrence and the top holds two. These are the counts
    // the walk below descends through.
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(subDocument, did::assemblyDocument::Occurrences), did::occurrences::Count)), 1);
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(top, did::assemblyDocument::Occurrences), did::occurrences::Count)), 2);
    EXPECT_FALSE(forEachOccurrence(top, record, &all));
    // The walk hands on the bolt inside the sub-assembly, not the sub-assembly occurrence itself,
    // and then the loose bolt. With no stop requested it returns empty.
    EXPECT_EQ(all.seen, (std::vector<IDispatch*>{inner.GetInterfacePtr(), partOcc.GetInterfacePtr()}));
    walkS first;
    first.stopAt = 1;
    // With stopAt 1, the first occurrence is returned and no further occurrence is visited.
    EXPECT_EQ(forEachOccurrence(top, record, &first).GetInterfacePtr(), inner.GetInterfacePtr());
    EXPECT_EQ(first.seen.size(), 1u);
}

TEST_F(Occurrences, TheDocumentOfAPickedFaceComesFromItsParent) {
    // The loose bolt's parent is the top's occurrences collection, so its document is top. The
    // sub-occurrence's parent is the sub-assembly, so its document is the sub-assembly's own
    // document.
    EXPECT_EQ(getParentDocOfFace(partOcc).GetInterfacePtr(), top.GetInterfacePtr());
    dispatchPtrT subDocument = byName(subOcc, "OccurrenceDocument");
    dispatchPtrT sub = itemOf(byName(subOcc, "SubOccurrences"), 1);
    EXPECT_EQ(getParentDocOfFace(sub).GetInterfacePtr(), subDocument.GetInterfacePtr());
    try {
        getParentDocOfFace(newPart());
        FAIL() << "no error for a part";
    } catch (const errorC& e) {
        EXPECT_EQ(std::string(e.text.toBstr()), "parent is neither subasm nor occurrence collection");
        EXPECT_EQ(e.code, 0);
    }
}

TEST_F(Occurrences, TheTraceFramesTheSearchAndAFailureInsideIt) {
    enginetest::clearLog();
    getParentOcc(top, partOcc);
    auto lines = servicetest::recordLines();
    // A normal call writes its enter and leave frame records at level 5000.
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Enter Frame getParentOcc(activeDoc, childOcc)"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Leave Frame getParentOcc(activeDoc, childOcc)"));
    fail(L"Occurrences", L"Count", E_FAIL);
    fail(L"Occurrence", L"Type", E_FAIL);
    enginetest::clearLog();
    sestandin::seFailureS f;
    f.objectClass = L"Occurrences";
    f.member = L"Item";
    f.mode = sestandin::seFailureS::modeE::value;
    f.value = seVariantC::ofLong(7);  // not an object: the conversion raises
    // After this, only the Item failure is in force for the call below.
    seJournalC::instance().clearFailures();
    seJournalC::instance().addFailure(f);
    EXPECT_THROW(getParentOcc(top, partOcc), _com_error);
    // The raised error ends the frame as an exception record at level 40000 instead of a leave
    // record.
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "40000 Exception in getParentOcc(activeDoc, childOcc)"));
}

// Each member the occurrence services call by name, failed: its result stays
// empty (null, 0, false) and the service goes on as it does without one, or
// takes its own failure path. Nothing crashes.
TEST_F(Occurrences, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    // The bolt's path in the normalised form that the file-name lookup is given.
    std::wstring normalisedPart = mzComPathC(mzComStringC(partFile.c_str())).normalized().toString().toStdWString();
    struct rowS {
        const wchar_t* cls;
        const wchar_t* member;
        std::function<void()> check;
    };
    // Without the top's occurrences, or their count, there is nothing to search.
    auto nothingFound = [&] {
        EXPECT_FALSE(getParentOcc(top, partOcc));
        walkS walk;
        EXPECT_FALSE(forEachOccurrence(top, record, &walk));
        EXPECT_TRUE(walk.seen.empty());
    };
    std::vector<rowS> rows = {
        {L"AssemblyDocument", L"Occurrences", nothingFound},
        {L"Occurrence", L"SubOccurrences", [&] {
             // Without SubOccurrences, the loose bolt is still found at the top level, but inner,
             // which is only reachable through it, is not.
             EXPECT_EQ(getParentOcc(top, partOcc).GetInterfacePtr(), top.GetInterfacePtr());
             EXPECT_FALSE(getParentOcc(top, inner));
         }},
        {L"Occurrences", L"Count", nothingFound},
        {L"Occurrences", L"Item", [&] {
             EXPECT_FALSE(getParentOcc(top, partOcc));
             // The walk hands the empty items on; the callback sees null.
             walkS walk;
             EXPECT_FALSE(forEachOccurrence(top, record, &walk));
             // Both items come back null, and the walk passes each null to the callback instead of
             // skipping it.
             EXPECT_EQ(walk.seen, (std::vector<IDispatch*>{nullptr, nullptr}));
         }},
        // The sub-occurrence itself is compared: the part inside is not found.
        {L"SubOccurrence", L"ThisAsOccurrence", [&] { EXPECT_FALSE(getParentOcc(top, inner)); }},
        {L"Occurrence", L"OccurrenceDocument", [&] {
             // No document of the parent: the active document answers.
             dispatchPtrT active = seCom::getObject(application(), did::application::ActiveDocument);
             EXPECT_TRUE(seCom::sameObject(getParentOccDocument(inner), active));
             walkS walk;
             EXPECT_FALSE(forEachOccurrence(top, record, &walk));
             // Without the sub-assembly's document, its bolt is never reached, so only the loose
             // bolt is seen.
             EXPECT_EQ(walk.seen, (std::vector<IDispatch*>{partOcc.GetInterfacePtr()}));
         }},
        {L"Occurrence", L"Application", [&] { EXPECT_FALSE(getParentOccDocument(partOcc)); }},
        {L"Occurrence", L"Parent", [&] { EXPECT_THROW(getParentDocOfFace(partOcc), errorC); }},
        {L"Occurrence", L"OccurrenceFileName", [&] {
             dispatchPtrT found;
             // When file names cannot be read, nothing matches: the lookup answers 0 and leaves
             // found empty.
             EXPECT_EQ(findOccurrenceDocumentByFileName(top, mzComStringC(normalisedPart.c_str()), found), 0);
             EXPECT_FALSE(found);
         }},
        {L"Occurrence", L"Subassembly", [&] {
             std::vector<dispatchPtrT> all;
             getAllChildsOfAsm(top, all);
             // With Subassembly failing, nothing is treated as a sub-assembly, so the list holds
             // only the two top-level occurrences.
             ASSERT_EQ(all.size(), 2u);  // the sub-assembly is not descended into
             EXPECT_TRUE(seCom::sameObject(all[0], subOcc));
         }},
        // A failed call of the adjustable members takes the logged path.
        {L"Occurrence", L"MakeAdjustablePart", [&] {
             OccurrenceProps props;
             props.makeAdjustable = true;
             // A failed MakeAdjustablePart makes the service return false and reset the flag. It
             // also logs the text checked below.
             EXPECT_FALSE(makeAdjustableOcc(partOcc, props));
             EXPECT_FALSE(props.makeAdjustable);
             bool logged = false;
             for (const auto& line : servicetest::recordLines())
                 logged = logged || line.find("couldn`t be made adjustable") != std::string::npos;
             EXPECT_TRUE(logged);
         }},
        {L"Occurrence", L"Adjustable", [&] {
             OccurrenceProps props;
             props.adjustable = true;
             // With Adjustable failing on the sub-assembly occurrence, the service returns false
             // and resets adjustable.
             EXPECT_FALSE(makeAdjustableOcc(subOcc, props));
             EXPECT_FALSE(props.adjustable);
         }},
        // The sub-assembly's part is listed as an empty entry.
        {L"SubOccurrence", L"ThisAsOccurrence", [&] {
             std::vector<dispatchPtrT> all;
             getAllChildsOfAsm(top, all);
             // The sub-assembly is still entered, but its failed ThisAsOccurrence leaves an empty
             // entry between subOcc and partOcc.
             ASSERT_EQ(all.size(), 3u);
             EXPECT_TRUE(seCom::sameObject(all[0], subOcc));
             EXPECT_FALSE(all[1]);
             EXPECT_TRUE(seCom::sameObject(all[2], partOcc));
         }},
    };
    for (const rowS& row : rows) {
        // Names the failed member in any failure message. The log is cleared so that the
        // logged-text check sees only this row.
        SCOPED_TRACE(testing::Message() << testsupport::narrow(row.member));
        enginetest::clearLog();
        fail(row.cls, row.member);
        row.check();
        // Failures are cleared after each row so that they never stack from one row to the next.
        seJournalC::instance().clearFailures();
    }
    // Without failures every service answers again.
    EXPECT_EQ(getParentOcc(top, inner).GetInterfacePtr(), subOcc.GetInterfacePtr());
}

namespace {

// The records of walks stopped at the nesting bound.
int stoppedWalkRecords() {
    int n = 0;
    for (const auto& record : enginetest::logRecords())
        if (record.level == 40000 && record.text.find("nest deeper than") != std::string::npos) ++n;
    return n;
}

}  // namespace

// An assembly file that names itself among its occurrences, beside the
// bolt: the stand-in opens it one level deeper at every step, so it nests
// as deep as a walk follows it. Every walk over occurrences ends on a
// thread with the stack of the CAD system's user-interface thread: one that
// finds what it looks for near the top answers it, one that would go on
// stops at the bound with one error record and answers what it answers
// when it finds nothing.
TEST_F(Occurrences, AnAssemblyThatHoldsItselfEndsEveryWalkOnAUiSizedStack) {
    const std::wstring selfFile = dir + L"\\self.asm";
    // Round 0 saves self.asm holding only the bolt. Round 1 places that file plus the bolt and
    // saves over the same path, so the file then names itself as its item 1.
    for (int round = 0; round < 2; ++round) {
        // First the bolt alone, then itself and the bolt over the same file.
        dispatchPtrT made(add(L"SolidEdge.AssemblyDocument").get());
        if (round == 1) placeInto(made, selfFile, nullptr);
        placeInto(made, partFile, nullptr);
        seCom::call(made, did::document::SaveAs, {seCom::bstr(selfFile.c_str())});
        seCom::call(made, did::document::Close);
    }
    dispatchPtrT host(add(L"SolidEdge.AssemblyDocument").get());
    dispatchPtrT self = placeInto(host, selfFile, nullptr);
    // The occurrence of the file three levels down, and the bolt in it.
    dispatchPtrT deeper = self;
    // Descends through item 1 three times, each step one more copy of self.asm.
    for (int level = 0; level < 3; ++level) deeper = byName(itemOf(byName(deeper, "SubOccurrences"), 1), "ThisAsOccurrence");
    ASSERT_TRUE(deeper);
    // Item 2 at that level is the bolt that file holds.
    dispatchPtrT deepBolt = byName(itemOf(byName(deeper, "SubOccurrences"), 2), "ThisAsOccurrence");
    ASSERT_TRUE(deepBolt);
    dispatchPtrT stranger = placeInto(dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get()), partFile, nullptr);
    const mzComStringC selfName = mzComPathC(mzComStringC(selfFile.c_str())).normalized().toString();
    const mzComStringC boltName = mzComPathC(mzComStringC(partFile.c_str())).normalized().toString();

    // Plain pointer equality, unlike seCom::sameObject used elsewhere.
    auto same = [](const dispatchPtrT& a, const dispatchPtrT& b) { return a.GetInterfacePtr() == b.GetInterfacePtr(); };
    // Each walk runs on the small stack and answers a text of what it found;
    // the answers are compared here, on the test's own thread.
    struct rowS {
        const char* walk;
        std::function<std::string()> run;
        std::string answer;
        // 0 means the walk found or ended before the bound; 1 means it was stopped there once.
        int stopped;  // records of a walk stopped at the bound
        // Calls that make an occurrence adjustable, made by the walk.
        size_t adjusted = 0;
    };
    const rowS rows[] = {
        {"the parent of an occurrence near the top",
         [&] { return same(getParentOcc(host, deepBolt), deeper) ? "the sub-assembly above it" : "another"; },
         "the sub-assembly above it", 0},
        {"the parent of an occurrence it does not hold",
         [&] { return getParentOcc(host, stranger) ? "a parent" : "none"; }, "none", 1},
        {"the matrix of an occurrence near the top",
         [&] {
             double m[16];
             // Every placement in this chain is at identity, so each value truncates to 0 or 1 and
             // the text reads as the identity matrix.
             getOccurrenceMatrix(deepBolt, host, m);
             std::string text;
             for (double v : m) text += std::to_string(int(v));
             return text;
         },
         "1000010000100001", 0},
        {"every occurrence",
         [&] {
             walkS walk;
             return forEachOccurrence(host, record, &walk) ? "a result" : "none";
         },
         "none", 1},
        {"the document of the file at the top",
         [&] {
             dispatchPtrT found;
             // The top occurrence's own file matches at once: the answer is 1 and found is set,
             // with no stop.
             int answer = findOccurrenceDocumentByFileName(host, selfName, found);
             return std::to_string(answer) + (found ? " found" : " none");
         },
         "1 found", 0},
        {"the document of a file first met below the bound",
         [&] {
             dispatchPtrT found;
             // The walk follows item 1, which is self again, deeper before item 2, so the bolt is
             // never reached before the bound. The answer is 0, nothing is found, and one stop
             // record is written.
             int answer = findOccurrenceDocumentByFileName(host, boltName, found);
             return std::to_string(answer) + (found ? " found" : " none");
         },
         "0 none", 1},
        // The list enters the sub-assembly's own occurrences and lists
        // their sub-occurrences without entering them.
        {"the list of every occurrence",
         [&] {
             // The list already holds stranger, and getAllChildsOfAsm appends after it. Four
             // entries are expected: stranger, self, then self's own two sub-occurrences, of which
             // the fourth is the bolt.
             std::vector<dispatchPtrT> all{stranger};
             getAllChildsOfAsm(host, all);
             if (all.size() != 4u) return std::to_string(all.size()) + " entries";
             return std::string(same(all[0], stranger) ? "stranger" : "?") + (same(all[1], self) ? " self" : " ?") +
                    (seCom::sameObject(all[3], byName(itemOf(byName(self, "SubOccurrences"), 2), "ThisAsOccurrence"))
                         ? " bolt"
                         : " ?");
         },
         "stranger self bolt", 0},
        // Stopped at the bound, the walk leaves every occurrence as it was:
        // none was made adjustable before the walk knew where it ends.
        {"making the occurrence adjustable",
         [&] {
             OccurrenceProps props;
             props.makeAdjustable = true;
             props.adjustable = true;
             // The walk hits the bound, so the service returns false, resets both flags and logs
             // the failure. The row expects no adjusting call at all.
             bool made = makeAdjustableOcc(self, props);
             return std::string(made ? "made" : "failed") + (props.makeAdjustable || props.adjustable ? " kept" : " reset") +
                    (logHas("couldn`t be made adjustable") ? " logged" : "");
         },
         "failed reset logged", 1},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.walk);
        enginetest::clearLog();
        clearJournal();
        std::string answer;
        // runOnUiSizedStack returns false when the stack overflowed. In that case answer stays
        // empty, so the answer check fails as well.
        EXPECT_TRUE(uistack::runOnUiSizedStack([&] { answer = row.run(); })) << "the stack overflowed";
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(stoppedWalkRecords(), row.stopped);
        size_t adjusted = 0;
        for (const auto& e : seJournalC::instance().entries())
            adjusted += e.member == L"MakeAdjustablePart" || (e.member == L"Adjustable" && e.kind == sestandin::seCallKindE::put);
        EXPECT_EQ(adjusted, row.adjusted);
    }
}
