// New documents from templates, the length unit, exchange copies, draft
// file names, sheet format names and a coordinate system at a point.
#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "m2dDocument.h"
#include "mDocumentCreationOptions.h"
#include "seDocuments.h"
#include "seErrors.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;
using seCom::dispatchPtrT;

namespace {

// lengthUnit reads the Value of item 1 of the document's UnitsOfMeasure, and setLengthUnit writes
// it. unitWritten reports whether the journal holds any put on a UnitOfMeasure since it was last
// cleared.
class Documents : public toolsFixtureC {
protected:
    long lengthUnit(IDispatch* doc) {
        dispatchPtrT units = seCom::getObject(doc, did::document::UnitsOfMeasure);
        dispatchPtrT unit = seCom::callObject(units, did::unitsOfMeasure::Item, {seCom::i4(1)});
        return seCom::toLong(seCom::get(unit, did::unitOfMeasure::Value));
    }
    void setLengthUnit(IDispatch* doc, long v) {
        dispatchPtrT units = seCom::getObject(doc, did::document::UnitsOfMeasure);
        dispatchPtrT unit = seCom::callObject(units, did::unitsOfMeasure::Item, {seCom::i4(1)});
        seCom::put(unit, did::unitOfMeasure::Value, seCom::i4(v));
    }
    bool unitWritten() {
        for (const auto& e : seJournalC::instance().entries())
            if (e.objectClass == L"UnitOfMeasure" && e.kind == sestandin::seCallKindE::put) return true;
        return false;
    }
};

}  // namespace

TEST_F(Documents, ANewDocumentWithoutTemplateIdlesAddsIdlesAndSetsTheUnit) {
    clearJournal();
    dispatchPtrT doc;
    // An empty template name creates the document with no template. Base 10.0 with the default
    // unit 17 needs no unit write.
    createNewDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), mzComStringC(""), 10.0, docs.get(), doc);
    ASSERT_TRUE(doc);
    std::vector<std::wstring> order;
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"DoIdle" || e.member == L"Add" || e.member == L"UnitsOfMeasure") order.push_back(e.member);
    // The application idles before and after Add, and only then are the units read.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"DoIdle", L"Add", L"DoIdle", L"UnitsOfMeasure"}));
    EXPECT_FALSE(unitWritten());  // the default is 17 already
    EXPECT_EQ(lengthUnit(doc), 17);

    dispatchPtrT inch;
    // A template path that does not exist is treated as no template. Base 25.4 then sets the
    // length unit to 0.
    createNewDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), mzComStringC("C:\\no\\such.par"), 25.4, docs.get(), inch);
    EXPECT_EQ(lengthUnit(inch), 0);
}

TEST_F(Documents, AnExistingTemplateReachesAddAndKeepsItsUnit) {
    std::wstring file = testsupport::scratchDir(L"secomtools-documents") + L"\\inch.par";
    dispatchPtrT source = newPart();
    // The unit is set to 0 before SaveAs, so the template carries a non-default unit that applying
    // base 10.0 would turn back into 17.
    setLengthUnit(source, 0);
    seCom::call(source, did::document::SaveAs, {seCom::bstr(file.c_str())});
    clearJournal();
    dispatchPtrT doc;
    createNewDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), mzComStringC::fromBstr(_bstr_t(file.c_str())), 10.0,
                             docs.get(), doc);
    bool sawTemplate = false, touchedUnits = false;
    for (const auto& e : seJournalC::instance().entries()) {
        // Add must receive two arguments, the second holding the template's path; a document made
        // from a template never has its units touched.
        if (e.member == L"Add") sawTemplate = e.args.size() == 2 && e.args[1].value.find(L"inch.par") != std::wstring::npos;
        if (e.member == L"UnitsOfMeasure") touchedUnits = true;
    }
    EXPECT_TRUE(sawTemplate);
    EXPECT_FALSE(touchedUnits);
    EXPECT_EQ(lengthUnit(doc), 0);
}

TEST_F(Documents, AFailedAddIsTheBuildersError) {
    fail(L"Documents", L"Add");
    dispatchPtrT doc;
    try {
        createNewDocFromTemplate(mzComStringC("SolidEdge.PartDocument"), mzComStringC(""), 10.0, docs.get(), doc);
        FAIL() << "no error";
    } catch (const errorC& e) {
        // A failed Add becomes an errorC whose text is compared exactly, letter for letter; doc
        // stays empty.
        EXPECT_EQ(std::string(e.text.toBstr()), "Could not create document from solidge default template");
    }
    EXPECT_FALSE(doc);
}

// applyDesignUnitBase writes 0 only when the base equals 25.4 and 17 for any other base, NaN
// included, since NaN never compares equal. It writes only when the value changes: 25.4 on 0 and
// 1.0 on 17 write nothing, while 25.4 on 17 writes 0.
TEST_F(Documents, TheDesignUnitBaseWritesZeroOnlyForExactlyInches) {
    struct caseS {
        double base;
        long before, after;
        bool written;
    } cases[] = {{10.0, 0, 17, true},
                 {std::numeric_limits<double>::quiet_NaN(), 0, 17, true},
                 {25.4, 0, 0, false},
                 {25.4, 17, 0, true},
                 {1.0, 17, 17, false}};
    for (const auto& c : cases) {
        dispatchPtrT doc = newPart();
        setLengthUnit(doc, c.before);
        clearJournal();
        applyDesignUnitBase(doc, c.base);
        EXPECT_EQ(lengthUnit(doc), c.after) << c.base;
        EXPECT_EQ(unitWritten(), c.written) << c.base;
    }
    dispatchPtrT inch = newPart();
    setLengthUnit(inch, 0);
    // isDocumentInInch is true for length unit 0 and false for a new part's default of 17.
    EXPECT_TRUE(isDocumentInInch(inch));
    EXPECT_FALSE(isDocumentInInch(newPart()));
}

TEST_F(Documents, AnExchangeCopyReplacesTheOldFileAndAnUnknownFormatTouchesNothing) {
    std::wstring dir = testsupport::scratchDir(L"secomtools-exchange");
    std::wstring old = dir + L"\\bolt.jt";
    { std::ofstream(testsupport::narrow(old)) << "old"; }
    dispatchPtrT doc = newPart();
    clearJournal();
    mzComPathC target(mzComStringC::fromBstr(_bstr_t((dir + L"\\bolt.par").c_str())));
    // "JT_" selects the JT copy. The old bolt.jt beside the target is deleted before SaveCopyAs is
    // asked for a path ending in bolt.jt.
    EXPECT_TRUE(saveAsWantedFormat(mzComStringC("JT_"), doc, target));
    std::wstring saved;
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"SaveCopyAs" && !e.args.empty()) saved = e.args[0].value;
    EXPECT_NE(saved.find(L"bolt.jt"), std::wstring::npos) << testsupport::narrow(saved);
    {
        std::ifstream in(testsupport::narrow(old));
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Content other than "old" shows that the earlier file did not survive the copy.
        EXPECT_NE(content, "old");
    }

    clearJournal();
    // An unknown format prefix answers false without any call.
    EXPECT_FALSE(saveAsWantedFormat(mzComStringC("step_"), doc, target));
    EXPECT_TRUE(calls().empty());

    // The old copy goes before the new one is asked for: with the copy
    // failing, none is left and the answer is false.
    { std::ofstream(testsupport::narrow(old)) << "old"; }
    fail(L"PartDocument", L"SaveCopyAs");
    // The lower-case "jt_" is taken as the same format, as the deleted old file shows. With
    // SaveCopyAs failing, no file is left and the answer is false.
    EXPECT_FALSE(saveAsWantedFormat(mzComStringC("jt_"), doc, target));
    EXPECT_EQ(GetFileAttributesW(old.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A copy whose name Windows takes for a device would be written to the
// device: it is not asked for, and nothing is deleted.
TEST_F(Documents, AnExchangeCopyNamedLikeADeviceIsNotMade) {
    std::wstring dir = testsupport::scratchDir(L"secomtools-devices");
    dispatchPtrT doc = newPart();
    // Device names are recognised regardless of case and extension, including the console names
    // ending in $.
    for (const wchar_t* name : {L"CON.par", L"nul.par", L"COM4.par", L"conin$.par", L"CONOUT$.asm"}) {
        SCOPED_TRACE(testsupport::narrow(name));
        clearJournal();
        mzComPathC target(mzComStringC::fromBstr(_bstr_t((dir + L"\\" + name).c_str())));
        EXPECT_FALSE(saveAsWantedFormat(mzComStringC("Parasolid_bin_"), doc, target));
        // No call at all reaches the application, so no SaveCopyAs is made for a device name.
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(Documents, TheDraftFileNameIsTheOptionTheViewNumberAndDft) {
    metaObjectC owner(mzComStringC("DRAWING"), 1);
    m2dDocumentC drawing(owner.getTreePtr(), 0);
    // The view number is stored as an int in the drawing's "ANSICHTNO" child; here it is set to 2.
    metaObjIntC(drawing.mDocumentC::getOrCreateChild("ANSICHTNO"), 0).set(2);
    // The name is the FileName option, a space, the view number and ".dft". An unset option leaves
    // the leading space: " 2.dft", then "Sheet 2.dft".
    EXPECT_EQ(std::string(getDraftFileName(drawing).toBstr()), " 2.dft");
    drawing.getCreationOptions().getSetting(mzComStringC("FileName"), 1).setValue(mzComStringC("Sheet"));
    EXPECT_EQ(std::string(getDraftFileName(drawing).toBstr()), "Sheet 2.dft");
    metaObjectC freshOwner(mzComStringC("DRAWING"), 1);
    m2dDocumentC fresh(freshOwner.getTreePtr(), 0);
    EXPECT_EQ(fresh.getViewNumber(), 0);
}

TEST_F(Documents, SheetFormatNamesByFlagAndIndex) {
    struct caseS {
        bool ansi;
        int index;
        const char* text;
    } cases[] = {{true, 2, "Format C"}, {false, 0, "A0"}, {false, 4, "DIN A4"},
                 {true, 7, "Unbekannt"}, {false, -1, "Unbekannt"}, {false, 5, "Unbekannt"}};
    // An index outside a family's table, such as -1 or 5 for the metric sizes or 7 for ANSI,
    // answers "Unbekannt".
    for (const auto& c : cases)
        EXPECT_EQ(std::string(paperFormatName(c.ansi, c.index).toBstr()), c.text) << c.index;
}

TEST_F(Documents, ACoordinateSystemAtAPointStandsOnTheBase) {
    dispatchPtrT part = newPart();
    clearJournal();
    dispatchPtrT system = addCoordinateSystemAtPoint(part, {1, 2, 3});
    ASSERT_TRUE(system);
    const sestandin::seJournalEntryS* add = nullptr;
    // The entries are copied into a local vector so that add points into storage that lives for
    // the rest of the test. The loop keeps the last matching Add.
    std::vector<sestandin::seJournalEntryS> entries = seJournalC::instance().entries();
    for (const auto& e : entries)
        if (e.objectClass == L"CoordinateSystems" && e.dispId == did::coordinateSystems::Add) add = &e;
    ASSERT_TRUE(add);
    // Add gets nine arguments: an object, a null object, 16384, the point 1, 2, 3, and three I4
    // zeros.
    ASSERT_EQ(add->args.size(), 9u);
    EXPECT_EQ(add->args[0].vt, VT_DISPATCH);
    EXPECT_EQ(add->args[1].value, L"null object");
    EXPECT_EQ(add->args[2].value, L"16384");
    EXPECT_EQ(add->args[3].value, L"1");
    EXPECT_EQ(add->args[4].value, L"2");
    EXPECT_EQ(add->args[5].value, L"3");
    for (int k = 6; k < 9; ++k) {
        EXPECT_EQ(add->args[size_t(k)].vt, VT_I4);
        EXPECT_EQ(add->args[size_t(k)].value, L"0");
    }
}

TEST_F(Documents, TypeTestsAndUpdatesByDocumentKind) {
    for (int t : {1, 8}) EXPECT_TRUE(isPartType(t));
    for (int t : {3, 10}) EXPECT_TRUE(isAssemblyType(t));
    // Type numbers 0, 2 and 4 are neither part nor assembly.
    for (int t : {0, 2, 4}) EXPECT_FALSE(isPartType(t) || isAssemblyType(t));
    dispatchPtrT part = newPart(), assembly(add(L"SolidEdge.AssemblyDocument").get());
    EXPECT_TRUE(isPartDocument(part));
    EXPECT_FALSE(isPartDocument(assembly));
    clearJournal();
    updateAllIfAssembly(part);
    updateAllIfAssembly(assembly);
    recomputeIfPart(assembly);
    recomputeIfPart(part);
    std::vector<std::wstring> called;
    for (const auto& e : seJournalC::instance().entries())
        if (e.member == L"UpdateAll" || e.member == L"Recompute") called.push_back(e.object + L"." + e.member);
    // Four calls to update or recompute produce only two real calls: UpdateAll on the assembly
    // first, then Recompute on the part.
    EXPECT_EQ(called.size(), 2u);
    if (called.size() == 2) {
        EXPECT_NE(called[0].find(L"Assembly"), std::wstring::npos);
        EXPECT_NE(called[1].find(L"Part"), std::wstring::npos);
    }
}

// The members the document services call by name, failed ("Add" and
// "SaveCopyAs" have their own cases above): without "UnitsOfMeasure" a
// document does not count as inch and the unit cannot be set (the unit's
// call fails on the empty collection); the updates' failures are ignored.
TEST_F(Documents, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    // Even with the unit set to 0, a failing UnitsOfMeasure makes the document not count as inch.
    // applyDesignUnitBase then raises E_POINTER on the empty collection. With the failures
    // cleared, the same part is inch again.
    dispatchPtrT part = newPart(), assembly(add(L"SolidEdge.AssemblyDocument").get());
    setLengthUnit(part, 0);
    fail(L"PartDocument", L"UnitsOfMeasure");
    EXPECT_FALSE(isDocumentInInch(part));
    try {
        applyDesignUnitBase(part, 10.0);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    seJournalC::instance().clearFailures();
    EXPECT_TRUE(isDocumentInInch(part));

    fail(L"AssemblyDocument", L"UpdateAll");
    fail(L"PartDocument", L"Recompute");
    clearJournal();
    EXPECT_NO_THROW(updateAllIfAssembly(assembly));
    EXPECT_NO_THROW(recomputeIfPart(part));
    // Each update reads the document's Type before choosing its call, and a failing UpdateAll or
    // Recompute is swallowed.
    EXPECT_EQ(calls({L"AssemblyDocument", L"PartDocument"}),
              (std::vector<std::wstring>{L"Type get()", L"UpdateAll method()", L"Type get()", L"Recompute method()"}));
}
