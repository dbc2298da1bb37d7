// The application object's script methods and named objects, with the add-in
// connected to the CAD stand-in and the engine stand-in: the check-in
// through Solid Edge's document server with its three outcomes, the
// liveness check, the distance objects it makes and the catalog's own
// Solid Edge object; the distance object's two measurements in a part, an
// assembly and a draft.
#include <windows.h>
#include <ole2.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "allocationCounter.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadWinComUtils.h"
#include "cadProxyFamily.h"
#include "connectedAddInFixture.h"
#include "engineCalls.h"
#include "insightProxy.h"
#include "myAppProxy.h"
#include "myDistanceProxy.h"
#include "myMeasureProxy.h"
#include "mySelectionProxy.h"
#include "seAddIn.h"
#include "seMeasuring.h"
#include "sePart.h"
#include "seToolsFixture.h"
#include "seApplicationUtils.h"
#include "seAddInShared.h"
#include "seCommand.h"
#include "seLocateCommand.h"
#include "testSupport.h"
#include "seplacementmanager.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

namespace did = solidedge::dispid;
using sestandin::seJournalC;

using proxiestest::intOf;

// Reads the variant as a double and answers -99 when the conversion fails, a value no measurement
// here gives (they give gaps like 0.025, millimetres up to 100, or -1), so a failed conversion
// cannot pass for a result.
double doubleOf(const mzComVariantC& v) {
    double out = -99;
    v.toDouble(&out);
    return out;
}

// The measuring members of the document class that the journal holds, in
// order; the last call to the class (the normal distance) leaves its last
// argument out.
void expectMeasuredThrough(const wchar_t* documentClass, const std::vector<std::wstring>& members) {
    std::vector<std::wstring> got;
    const std::vector<sestandin::seJournalEntryS> entries = seJournalC::instance().entries();
    const sestandin::seJournalEntryS* last = nullptr;
    // The loop runs over a local copy of the journal, so last stays a valid pointer until the
    // function returns.
    for (const auto& e : entries) {
        if (e.objectClass != documentClass) continue;
        last = &e;
        // Only entries whose dispatch id is above 24000 are collected as measuring members; every
        // entry of the class, collected or not, still moves last forward.
        if (e.dispId > 24000) got.push_back(e.member);
    }
    EXPECT_EQ(got, members);
    // Asserted before the dereference below, so a journal without any entry of the class stops the
    // check here instead of reading a null pointer.
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(!last->args.empty() && last->args.back().missing) << testsupport::narrow(last->member);
}

// Substring search over every log line; it answers true at the first match, so neither the order
// nor the count of records matters.
bool hasRecord(const std::string& text) {
    for (const auto& l : servicetest::recordLines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Fixture on the connected add-in; call goes through a dispatch wrapper and invokes by name, so
// the script path (name lookup, variant arguments and result) runs rather than the C++ method, and
// journalCount counts journal entries by member alone, whatever their class.
class ApplicationObject : public connectedAddInFixtureC {
protected:
    mzComVariantC call(const char* method, const mzComVariantC& argument) {
        return mzIDispatchC(static_cast<proxyObjectC*>(appObject.get())).invoke(mzComStringC(method), argument);
    }
    mzComVariantC call(const char* method) {
        return mzIDispatchC(static_cast<proxyObjectC*>(appObject.get())).invoke(mzComStringC(method));
    }
    size_t journalCount(const wchar_t* member) {
        size_t n = 0;
        for (const auto& e : sestandin::seJournalC::instance().entries())
            if (e.member == member) ++n;
        return n;
    }

};

// Three outcomes in turn: the server accepts, the server answers false, and the server call itself
// fails; only the first answers 1.
TEST_F(ApplicationObject, ChecksAFileInAsAOneElementListAndCountsOnlySOkAsSuccess) {
    const mzComVariantC file(mzComStringC("D:\\vault\\bracket.par"));
    auto& server = sestandin::documentServerOf(app.get());

    // The path goes to the server as a list holding just that one entry, compared element by
    // element below.
    EXPECT_EQ(intOf(call("uploadAndCheckin", file)), 1);
    ASSERT_EQ(server.checkIns.size(), 1u);
    EXPECT_EQ(server.checkIns[0], std::vector<std::wstring>{L"D:\\vault\\bracket.par"});
    // One successful check-in calls DoIdle exactly once on the application.
    EXPECT_EQ(journalCount(L"DoIdle"), 1u);

    // With answerFalse the call still reaches the server (the count becomes 2), but its false
    // answer turns into 0 and a failure record.
    server.answerFalse = true;
    enginetest::clearLog();
    EXPECT_EQ(intOf(call("uploadAndCheckin", file)), 0);
    EXPECT_EQ(server.checkIns.size(), 2u);
    EXPECT_TRUE(hasRecord("40000 CheckInDocumentsToTeamCenterServer failed!"));

    server.answerFalse = false;
    // Armed for one call only; the failing call is not counted by the server (the count stays 2),
    // and the record carries the failing class and the error text.
    fail(L"DocumentServer", L"CheckInDocumentsToTeamCenterServer", E_ACCESSDENIED, 1, L"the vault is read-only");
    enginetest::clearLog();
    EXPECT_EQ(intOf(call("uploadAndCheckin", file)), 0);
    EXPECT_EQ(server.checkIns.size(), 2u);
    EXPECT_TRUE(hasRecord("40000 CheckInDocumentsToTeamCenterServer failed: DocumentServer::the vault is read-only"))
        << testing::PrintToString(servicetest::recordLines());
}

// A check-in that a step breaks off, with a COM error or with an exception
// of another kind (memory running out in the middle of the call): 0, the
// failure in the log, nothing leaves the method, and neither the array nor
// its text is left alive; the next check-in works.
TEST_F(ApplicationObject, ACheckInBrokenOffAnyWayAnswers0AndLeavesNoArrayOrText) {
    // With the text cache off each string allocation and release reaches the allocator, so a
    // string left behind by a broken check-in shows up in the spy's live count.
    ASSERT_TRUE(testhelpers::textCacheOff());
    const mzComVariantC file(mzComStringC("D:\\vault\\bracket.par"));
    auto& server = sestandin::documentServerOf(app.get());
    ASSERT_EQ(intOf(call("uploadAndCheckin", file)), 1);  // what a check-in allocates once is made now
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        sestandin::seFailureS::modeE mode;
    };
    // A raised exception at each of the three steps a check-in goes through, and a COM error
    // result from the check-in call itself.
    const caseS cases[] = {
        {L"Application", L"DoIdle", sestandin::seFailureS::modeE::raise},
        {L"Application", L"DocumentServer", sestandin::seFailureS::modeE::raise},
        {L"DocumentServer", L"CheckInDocumentsToTeamCenterServer", sestandin::seFailureS::modeE::raise},
        {L"DocumentServer", L"CheckInDocumentsToTeamCenterServer", sestandin::seFailureS::modeE::hresult},
    };
    // Static: a spy that cannot be revoked while a block it saw is alive is
    // still called later.
    static testhelpers::allocationCounterC blocks;
    // From here until the revoke at the end, blocks.live follows the blocks the COM task allocator
    // hands out and takes back.
    ASSERT_EQ(CoRegisterMallocSpy(&blocks), S_OK);
    for (const caseS& c : cases) {
        const std::string name = testsupport::narrow(std::wstring(c.objectClass) + L"." + c.member) +
                                 (c.mode == sestandin::seFailureS::modeE::raise ? " / an exception" : " / a COM error");
        sestandin::seFailureS failure;
        failure.objectClass = c.objectClass;
        failure.member = c.member;
        failure.mode = c.mode;
        failure.hr = E_ACCESSDENIED;
        // The failure fires once, so the second check-in of the same case runs normally and proves
        // the method was left usable.
        failure.remaining = 1;
        seJournalC::instance().addFailure(failure);
        const size_t checkIns = server.checkIns.size();
        enginetest::clearLog();
        // Only the difference around the one failing call is taken, so blocks from earlier cases
        // or from the successful check-in below do not count.
        const int before = blocks.live;
        int answer = -1;
        EXPECT_NO_THROW(answer = intOf(call("uploadAndCheckin", file))) << name;
        const int left = blocks.live - before;
        // Cleared before the expectations, so a failed expectation cannot leave the failure armed
        // for the next case.
        seJournalC::instance().clearFailures();
        EXPECT_EQ(answer, 0) << name;
        EXPECT_EQ(left, 0) << name << ": the array or its text is left alive";
        // The count is unchanged in every case: the first two never reach the server, and the
        // server does not record a check-in whose call fails.
        EXPECT_EQ(server.checkIns.size(), checkIns) << name;
        EXPECT_TRUE(hasRecord("40000 CheckInDocumentsToTeamCenterServer failed")) << name;

        // A full check-in right after the broken one must answer 1 and reach the server once more.
        EXPECT_EQ(intOf(call("uploadAndCheckin", file)), 1) << name;
        EXPECT_EQ(server.checkIns.size(), checkIns + 1) << name;
    }
    // Revoked only after all cases; the counter is static (see above) because revoking may not
    // take effect at once.
    CoRevokeMallocSpy();
}

// The engine's messages: a box owned by Solid Edge's main window, with the
// translated caption, the engine's type value as its type bits and the
// pressed button as result; a window message shows nothing.
TEST_F(ApplicationObject, ShowsTheEnginesMessageBoxOverTheMainWindowAndNoWindowMessage) {
    // A real main window is required, otherwise the owner comparison below would also pass for a
    // box with no owner.
    ASSERT_NE(app->mainWindow(), nullptr);
    mzComStringC text("The catalog is updated");
    // Each value mixes button, icon and default-button bits, so the box type must equal it bit for
    // bit, not just in its button part.
    const int types[] = {MB_OK, MB_RETRYCANCEL | MB_ICONWARNING, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                         MB_OKCANCEL | MB_ICONERROR};
    for (int type : types) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << type);
        // A fresh catcher each pass, so boxes() holds only the box from this call.
        testsupport::messageBoxCatcherC catcher;
        int pressed = 0;
        // Answers 0 and writes the pressed button; a nonzero pressed shows the catcher's answer
        // came back through the out argument.
        EXPECT_EQ(appObject->showMessageBox(text.cell(), type, &pressed), 0u);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        const auto& box = catcher.boxes()[0];
        EXPECT_EQ(box.owner, app->mainWindow());
        EXPECT_EQ(box.text, "The catalog is updated");
        EXPECT_EQ(box.caption, translateAddinString("Quorvane").toStdString());
        EXPECT_EQ(box.type, UINT(type)) << std::hex << box.type;
        EXPECT_NE(pressed, 0);
    }

    testsupport::messageBoxCatcherC catcher;
    // The window message answers 1 and opens no box at all.
    EXPECT_EQ(appObject->showWindowMessage(text.cell()), 1u);
    EXPECT_TRUE(catcher.boxes().empty());

    // Without Solid Edge's Application there is no owner: no box.
    ProxyPtrT<myAppProxy> alone(new myAppProxy(nullptr));
    int pressed = 0;
    try {
        alone->showMessageBox(text.cell(), MB_OK, &pressed);
        ADD_FAILURE() << "a box without Solid Edge";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    EXPECT_TRUE(catcher.boxes().empty());
}

// Verify answers 1 and writes an enter and a leave record around its work; the window message with
// null text still answers 1.
TEST_F(ApplicationObject, VerifyAnswersOneInsideItsCallRecords) {
    enginetest::clearLog();
    EXPECT_EQ(intOf(call("Verify")), 1);
    EXPECT_TRUE(hasRecord("5000 Enter Call Verify()"));
    EXPECT_TRUE(hasRecord("5000 Leave Call Verify()"));
    EXPECT_EQ(appObject->showWindowMessage(nullptr), 1u);
}

TEST_F(ApplicationObject, HandsOutANewDistanceObjectPerRequestAndTellsTheCatalogSolidEdgeOnce) {
    mzComPtrT<mzIDispatch> first, second;
    // Two spellings of the name in different case; both are served, and each request makes a new
    // object.
    EXPECT_EQ(appObject->getObject(mzComStringC("Iface.Distance"), first), 0u);
    EXPECT_EQ(appObject->getObject(mzComStringC("iface.distance"), second), 0u);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    mzComPtrT<mzIUnknown> own;
    // Querying for the distance proxy's own interface checks the object really is a distance
    // proxy, not any dispatch object.
    EXPECT_EQ(first->QueryInterface(myDistanceProxyC::interfaceId(), own.cell()), 0u);

    // The engine's call count marks the start, so engineCallsSince lists only the Get/SetSolidEdge
    // calls made by the two requests below.
    const int from = engineCallCount();
    mzComPtrT<mzIDispatch> solidEdge, again;
    EXPECT_EQ(appObject->getObject(mzComStringC("iface.cadapplication"), solidEdge), 0u);
    EXPECT_TRUE(solidEdge);
    EXPECT_EQ(appObject->getObject(mzComStringC("IFACE.CADAPPLICATION"), again), 0u);
    linesT calls = engineCallsSince(from, {"GetSolidEdge", "SetSolidEdge"});
    int sets = 0;
    // rfind at position 0 is a prefix test; one SetSolidEdge over two requests means the second
    // request does not set the catalog's Solid Edge again.
    for (const auto& c : calls) sets += c.rfind("SetSolidEdge", 0) == 0;
    EXPECT_EQ(sets, 1) << testing::PrintToString(calls);

    // What the catalog now knows as Solid Edge wraps this Application.
    mzIDispatchC known = TeskCadProxies::dispatchFromVariant(mzIDispatchC(solidEdge).invoke(mzComStringC("GetSolidEdge")));
    IDispatch* wrapped = nullptr;
    ASSERT_TRUE(TeskCadWin::resolveScriptingProxy(known, &wrapped));
    // COM identity: only the IUnknown pointers of two interfaces are equal for the same object, so
    // both are queried before comparing.
    IUnknown* wrappedIdentity = seCom::query(wrapped, IID_IUnknown);
    IUnknown* appIdentity = seCom::query(app->dispatch(), IID_IUnknown);
    EXPECT_EQ(wrappedIdentity, appIdentity);
    // Each reference taken by the two queries and by resolveScriptingProxy is released once.
    wrappedIdentity->Release();
    appIdentity->Release();
    wrapped->Release();
}

// The names the application object does not serve itself reach its base:
// the document management object, the engine's services, a failure for an
// unknown name; without the engine's "iface.solidedge" the catalog's own
// Solid Edge object fails with a trace.
TEST_F(ApplicationObject, LeavesOtherNamesToTheBaseAndFailsWithoutTheCatalogsSolidEdge) {
    struct caseS {
        const char* name;
        unsigned result;
        bool object;
    };
    // Two engine services answer 0 with an object; an unknown name answers 1 and leaves the out
    // pointer empty.
    const caseS cases[] = {{"iface.solidedgeinsight", 0, true}, {"iface.xchgservice", 0, true}, {"no.such.object", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mzComPtrT<mzIDispatch> out;
        EXPECT_EQ(appObject->getObject(mzComStringC(c.name), out), c.result);
        EXPECT_EQ(bool(out), c.object);
    }
    mzComPtrT<mzIDispatch> insight;
    appObject->getObject(mzComStringC("iface.solidedgeinsight"), insight);
    mzComPtrT<mzIUnknown> own;
    // The management object must be the insight proxy class, not just any dispatch object.
    EXPECT_EQ(insight->QueryInterface(insightProxyC::interfaceId(), own.cell()), 0u);

    // Traces are switched on so the failure below writes its record to the log.
    servicetest::traceEverything();
    enginetest::clearLog();
    // The engine refuses the interface for just this request; the refusal is lifted right after
    // it, before the expectations run.
    enginetest::refuseInterface("iface.solidedge");
    mzComPtrT<mzIDispatch> solidEdge;
    EXPECT_EQ(appObject->getObject(mzComStringC("iface.cadapplication"), solidEdge), 1u);
    enginetest::refuseInterface("iface.solidedge", false);
    EXPECT_FALSE(solidEdge);
    EXPECT_TRUE(hasRecord("failed to retrieve iface.solidedge")) << testing::PrintToString(servicetest::recordLines());
}

// The class name a scripting object reports through its native pointer.
std::string classNameOf(mzIDispatch* object) {
    mzComPtrT<mzIUnknown> native;
    // Answers empty when the object offers no native pointer, so a comparison with a class name
    // then fails instead of dereferencing null.
    if (object->QueryInterface(IID_mzIComNativePointer(), native.cell()) != 0 || !native) return "";
    mzComStringC name;
    static_cast<mzIComNativePointer*>(native.get())->getClassName(name);
    return name.toStdString();
}

// Selection and measure objects are made afresh at each request, the placement manager
// is the add-in's one manager; the names are matched without regard to case.
TEST_F(ApplicationObject, HandsOutServiceObjectsByNameWithoutRegardToCase) {
    struct caseS {
        const char* first;
        const char* second;
        const char* className;
        // same tells whether both requests must hand out the very same pointer (the shared
        // manager) or two new objects.
        bool same;
    };
    const caseS cases[] = {
        {"iface.selection", "IFACE.SELECTION", "mySelectionProxyC", false},
        {"Iface.Measure", "iface.measure", "cadMeasureProxyC", false},
        {"IFACE.PLACEMENT", "iface.Placement", "cadPlacementManager2C", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        mzComPtrT<mzIDispatch> first, second;
        EXPECT_EQ(appObject->getObject(mzComStringC(c.first), first), 0u);
        EXPECT_EQ(appObject->getObject(mzComStringC(c.second), second), 0u);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first.get() == second.get(), c.same);
        EXPECT_EQ(classNameOf(first.get()), c.className);
    }

    // The add-in's single placement manager; comparing the dispatch of its controlling object with
    // the one handed out shows getObject gives the manager itself.
    mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
    ASSERT_TRUE(manager);
    mzComPtrT<mzIDispatch> placement, managerDispatch;
    appObject->getObject(mzComStringC("iface.placement"), placement);
    manager->getControllingObject()->QueryInterface(IID_mzIDispatch(), managerDispatch.cell());
    EXPECT_EQ(placement.get(), managerDispatch.get());
}

// The running-object table's entries registered through the engine.
std::string registeredObjects() {
    // Looks the listing function up by name among the engine's exports; without it the text is
    // empty.
    auto list = enginetest::standInExport<const char* (*)()>("tcTestEngineRegisteredObjects");
    return list ? list() : "";
}

TEST_F(ApplicationObject, StandsInTheRunningObjectTableWhileConnectedAndAfreshAtTheNextConnection) {
    // While the add-in is connected its entry is listed in the table.
    EXPECT_NE(registeredObjects().find("tvntools.solidedge107 4\n"), std::string::npos) << registeredObjects();
    // The fixture's own reference to the application object is dropped before disconnecting, so
    // only the add-in's references remain.
    appObject = ProxyPtrT<myAppProxy>();
    ASSERT_EQ(object->raw_OnDisconnection(solidedge::disconnectAtShutdown), S_OK);
    // After disconnection nothing of the add-in is left in the table.
    EXPECT_EQ(registeredObjects(), "");
    ASSERT_EQ(object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, addIn->dispatch()), S_OK);
    // Reconnection registers the entry again, once: the whole listing is exactly the one line.
    EXPECT_EQ(registeredObjects(), "tvntools.solidedge107 4\n");
}

// --- The distance object -----------------------------------------------------------

class DistanceObject : public setoolstest::toolsFixtureC {
protected:
    // Two blocks on XY, 1 x 1 x 1, the second gap further along x; the
    // faces facing each other.
    seCom::dispatchPtrT twoBlocks(double gap, seCom::dispatchPtrT& left, seCom::dispatchPtrT& right) {
        // The second rectangle starts at 1 + gap; for gap 0.025 the facing faces lie at x = 1 and
        // x = 1.025.
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 1);
        rectangle(profile, 0, 0, 1, 1);
        rectangle(profile, 1 + gap, 0, 2 + gap, 1);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::call(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(profile, 2, 1));
        releaseProfiles();
        seCom::dispatchPtrT all = bodyFaces(part, 1);
        // Of the plane faces, the one at x = 1 facing +x belongs to the left block, and the one at
        // x = 1 + gap facing -x to the right block; if none matches, left or right stays empty and
        // the caller's assertion stops the test.
        for (long i = 1; i <= countOf(all); ++i) {
            seCom::dispatchPtrT face = itemOf(all, i);
            sestandin::sePartObjectS found = sestandin::partObjectOf(face);
            const sestandin::seFaceS& data = found.doc->body().faces[size_t(found.index)];
            if (data.surface != sestandin::seFaceS::surfaceE::plane) continue;
            if (std::fabs(data.frame.o.x - 1) < 1e-9 && data.frame.n.x > 0.5) left = face;
            if (std::fabs(data.frame.o.x - (1 + gap)) < 1e-9 && data.frame.n.x < -0.5) right = face;
        }
        return part;
    }
    // Wraps a raw Solid Edge object in a scripting proxy, the form in which the distance methods
    // take their arguments.
    static mzIDispatchC scripted(IDispatch* object) { return TeskCadWin::createScriptingProxy(object); }

    void SetUp() override {
        toolsFixtureC::SetUp();
        // One distance object per test over this test's application; TearDown drops it first, so
        // it never outlives the application.
        distance = ProxyPtrT<myDistanceProxyC>(new myDistanceProxyC(seCom::dispatchPtrT(application())));
    }
    void TearDown() override {
        distance = ProxyPtrT<myDistanceProxyC>();
        toolsFixtureC::TearDown();
    }

    ProxyPtrT<myDistanceProxyC> distance;
};

TEST_F(DistanceObject, MeasuresTwoFacesOfAPartWithThePartsOwnMethods) {
    seCom::dispatchPtrT left, right;
    seCom::dispatchPtrT part = twoBlocks(0.025, left, right);
    ASSERT_TRUE(left && right);
    // Cleared after building, so only the two measurements land in the journal checked at the end.
    clearJournal();
    // getDistance goes through the script path by name and getNormalDistance is called directly;
    // both give the 0.025 gap.
    mzComVariantC byName = mzIDispatchC(static_cast<proxyObjectC*>(distance.get()))
                               .invoke(mzComStringC("getDistance"), mzComVariantC(scripted(left)),
                                       mzComVariantC(scripted(right)));
    EXPECT_NEAR(doubleOf(byName), 0.025, 1e-12);
    EXPECT_NEAR(distance->getNormalDistance(scripted(left), scripted(right)), 0.025, 1e-12);
    expectMeasuredThrough(L"PartDocument", {L"PartDistance", L"PartNormalDistance"});
}

// Both measurements give -1 with a trace for an argument that is no Solid
// Edge object (either one) and in a draft.
TEST_F(DistanceObject, GivesMinusOneForAnObjectThatIsNoSolidEdgeObjectAndInADraft) {
    seCom::dispatchPtrT left, right;
    twoBlocks(0.04, left, right);
    servicetest::traceEverything();
    // A distance proxy is itself no Solid Edge object, so it serves as the wrong argument in
    // either position.
    mzIDispatchC plain(static_cast<proxyObjectC*>(new myDistanceProxyC(seCom::dispatchPtrT())));
    // Pointer to member, so the same checks run for both measurements.
    typedef double (myDistanceProxyC::*measureT)(mzIDispatchC, mzIDispatchC);
    const struct {
        const char* name;
        measureT measure;
    } methods[] = {{"getDistance", &myDistanceProxyC::getDistance},
                   {"getNormalDistance", &myDistanceProxyC::getNormalDistance}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        enginetest::clearLog();
        EXPECT_EQ((distance.get()->*m.measure)(plain, scripted(right)), -1.0);
        EXPECT_EQ((distance.get()->*m.measure)(scripted(left), plain), -1.0);
        EXPECT_TRUE(hasRecord("5000 illegal parameters"));
    }
    // With a draft added and active, two valid faces still give -1 and a document-type record.
    add(L"SolidEdge.DraftDocument");
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        enginetest::clearLog();
        EXPECT_EQ((distance.get()->*m.measure)(scripted(left), scripted(right)), -1.0);
        EXPECT_TRUE(hasRecord("5000 illegal document type"));
    }
}

TEST_F(DistanceObject, AFailingMeasurementReachesTheScriptAsAComError) {
    seCom::dispatchPtrT left, right;
    twoBlocks(0.1, left, right);
    // Armed for one call: the first measurement throws _com_error to the caller, and the second,
    // with the failure used up, gives the 0.1 gap.
    fail(L"PartDocument", L"PartDistance", E_FAIL, 1, L"no geometry");
    EXPECT_THROW(distance->getDistance(scripted(left), scripted(right)), _com_error);
    EXPECT_NEAR(distance->getDistance(scripted(left), scripted(right)), 0.1, 1e-12);
}

}  // namespace

// --- The measure object ------------------------------------------------------------

std::wstring catalogText(const char* key) {
    // Translated text for a key under the user's application name, so expected prompts do not
    // depend on the language.
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName()).toStdWString();
}

// Four unit blocks in an assembly along x, 0.025, 0.04 and 0.1 apart; the
// measure object's picks are set as the locate command would set them.
class MeasureObject : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // A scratch folder per process, so parallel runs do not share the block file.
        folder = testsupport::scratchDir(L"measure-" + std::to_wstring(GetCurrentProcessId()));
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 1);
        rectangle(profile, 0, 0, 1, 1);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::call(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(profile, 2, 1));
        releaseProfiles();
        file = folder + L"\\block.par";
        // The part is saved, then closed without saving again, so the file stays on disk for the
        // occurrences below.
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        seCom::call(part, did::document::Close, {seCom::vbool(false)});
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        // Each block is 1 long; origins at 0, 1.025, 2.065 and 3.165 leave gaps of 0.025, 0.04 and
        // 0.1 between neighbours.
        for (double x : {0.0, 1.025, 2.065, 3.165}) {
            // Row-major 4 x 4 identity with the x offset in element 12, the translation slot.
            seCom::doubleArrayC m({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1});
            blocks.push_back(seCom::callObject(occurrences, did::occurrences::AddWithMatrix,
                                               {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())}));
        }
        measure = ProxyPtrT<myMeasureProxyC>(new myMeasureProxyC(seCom::dispatchPtrT(application())));
    }
    void TearDown() override {
        measure = ProxyPtrT<myMeasureProxyC>();
        blocks.clear();
        assembly = nullptr;
        // The file is deleted only after the measure object and every occurrence are released.
        DeleteFileW(file.c_str());
        toolsFixtureC::TearDown();
    }
    void pick(size_t count) {
        // Puts the first count blocks straight into the picks; count may not exceed the four
        // blocks.
        for (size_t i = 0; i < count; ++i) measure->selectedObjects().push_back(blocks[i]);
    }
    mzComVariantC call(const char* method) {
        return mzIDispatchC(static_cast<proxyObjectC*>(measure.get())).invoke(mzComStringC(method));
    }
    // "MeasureDistanceChainStart" as a script calls it; the exception text
    // of a refusal (empty when it started).
    std::string scriptStart(int minimum, int maximum, int kind) {
        mzComVariantC result;
        mzComPtrT<mzIException> error;
        static_cast<proxyObjectC*>(measure.get())
            ->invokeByName(mzComStringC("MeasureDistanceChainStart"), proxyKindCall,
                           dispatchPackArguments("", minimum, maximum, kind), result, error);
        if (!error) return "";
        mzComStringC text;
        error->getDescription(text);
        return text.toStdString().empty() ? "refused" : text.toStdString();
    }
    std::vector<long> filter() {
        sestandin::seCommandC* command = sestandin::runningCommandOf(app.get());
        // Empty when no command runs or it has no mouse, so the check compares lists instead of
        // crashing.
        return command && command->mouse() ? command->mouse()->locateFilter : std::vector<long>{};
    }
    std::vector<double> distances(const mzComVariantC& v) {
        mzComVariantArrayC list;
        std::vector<double> out;
        // A result that is not an array gives an empty list, which the size checks then catch.
        if (v.getArray(&list) != 0) return out;
        for (int i = 0; i < list.size(); ++i) out.push_back(doubleOf(list[i]));
        return out;
    }

    std::wstring folder, file;
    seCom::dispatchPtrT assembly;
    std::vector<seCom::dispatchPtrT> blocks;
    ProxyPtrT<myMeasureProxyC> measure;
};

// The script's start with its four arguments: the kind chooses the filter
// and the kind text, the bounds the prompt and what it is filled with.
TEST_F(MeasureObject, TheScriptsStartSetsTheKindsFilterAndPromptsWithTheBounds) {
    struct caseS {
        int minimum, maximum, kind;
        std::vector<long> filter;
        std::wstring prompt;
    };
    const std::wstring faces = catalogText("Msg_PartConn_001"), edges = catalogText("Msg_PartConn_002"),
                       parts = catalogText("Msg_PartConn_003");
    // Kind chooses the filter and the noun; kind 3 sets no filter and leaves the noun empty (hence
    // the double space). Picks are one more than distances: 1..3 distances give "Pick 2 to 4", and
    // 1..1 with parts reads "two ... their distance".
    const caseS cases[] = {
        {2, 2, 3, {}, L"Pick 3  to measure 2 distances"},
        {1, 1, 1, {13}, L"Pick two " + parts + L" to measure their distance"},
        {1, 3, 0, {20, 14, 13, 16}, L"Pick 2 to 4 " + faces + L"," + edges + L"," + parts + L" to measure 1 to 3 distances"},
        {2, 2, 2, {16, 14}, L"Pick 3 " + faces + L" to measure 2 distances"},
        {0, 4, 4, {20}, L"Pick 1 to 5 " + edges + L" to measure 0 to 4 distances"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " kind " << c.kind);
        // A new measure object per case, so neither picks nor a start carry over from the case
        // before.
        measure = ProxyPtrT<myMeasureProxyC>(new myMeasureProxyC(seCom::dispatchPtrT(application())));
        EXPECT_EQ(scriptStart(c.minimum, c.maximum, c.kind), "");
        ASSERT_NE(runningLocateCommand, nullptr);
        EXPECT_EQ(filter(), c.filter);
        EXPECT_EQ(app->statusText(), c.prompt);
        // The locate command is stopped, so the next case starts one of its own.
        stopLocateCommand(seCom::dispatchPtrT(application()));
    }
}

TEST_F(MeasureObject, GivesTheDistancesAlongTheChainInMillimetresAndStopsPicking) {
    ASSERT_EQ(scriptStart(1, 3, 1), "");
    EXPECT_NE(runningLocateCommand, nullptr);
    // Four picks make three distances, the top of the 1..3 bounds.
    pick(4);
    // An abort in between changes nothing: picking goes on with the picks.
    const std::wstring prompt = app->statusText();
    EXPECT_EQ(intOf(call("MeasureAbort")), 1);
    EXPECT_NE(runningLocateCommand, nullptr);
    EXPECT_EQ(measure->selectedObjects().size(), 4u);
    EXPECT_EQ(app->statusText(), prompt);
    const std::vector<double> got = distances(call("MeasureEnd"));
    ASSERT_EQ(got.size(), 3u);
    const double expected[] = {25, 40, 100};
    // The gaps of 0.025, 0.04 and 0.1 come back in millimetres: 25, 40 and 100.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
    // Ending stops the locate command and empties the picks.
    EXPECT_EQ(runningLocateCommand, nullptr);
    EXPECT_TRUE(measure->selectedObjects().empty());
}

// A number of picks outside the bounds (also before any start) gives no
// distances, stops picking and shows the refusal.
TEST_F(MeasureObject, RefusesANumberOfPicksOutsideTheBounds) {
    struct caseS {
        int minimum, maximum;  // 0 for no start
        size_t picks;
    };
    // 2..2 needs 3 picks and gets 2; 1..3 takes 2 to 4 and gets 1 or 5; the last case has no start
    // at all.
    const caseS cases[] = {{2, 2, 2}, {1, 3, 1}, {1, 3, 5}, {0, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " with " << c.picks);
        measure = ProxyPtrT<myMeasureProxyC>(new myMeasureProxyC(seCom::dispatchPtrT(application())));
        if (c.maximum) {
            ASSERT_EQ(measure->measureDistanceChainStart(mzComStringC(""), c.minimum, c.maximum, 2), 0u);
        }
        // The index wraps round the four blocks, so five picks reuse the first block.
        for (size_t i = 0; i < c.picks; ++i) measure->selectedObjects().push_back(blocks[i % blocks.size()]);
        // Cleared so the refusal text checked below can only have come from measureEnd.
        setStatusText(application(), mzComStringC(""));
        // Preset to 7 so the check below shows a refusal leaves the result as it was.
        mzComVariantC untouched(7);
        EXPECT_EQ(measure->measureEnd(untouched), 1u);
        EXPECT_EQ(intOf(untouched), 7);
        EXPECT_EQ(runningLocateCommand, nullptr);
        EXPECT_EQ(app->statusText(), catalogText("Msg_PartConn_007"));
        // Abort still answers 1 after a refusal has already stopped picking.
        EXPECT_EQ(intOf(call("MeasureAbort")), 1);
    }
}

TEST_F(MeasureObject, FallsBackToTheGeneralMeasurementWhenTheMinimumDistanceFails) {
    ASSERT_EQ(measure->measureDistanceChainStart(mzComStringC(""), 1, 1, 0), 0u);
    pick(2);
    // The minimum distance fails once; measureEnd answers 0 with the 25 mm gap from the fallback
    // measurement and a trace naming the fallback.
    fail(L"AssemblyDocument", L"MinimumDistance", E_FAIL, 1, L"no geometry");
    servicetest::traceEverything();
    enginetest::clearLog();
    mzComVariantC result;
    ASSERT_EQ(measure->measureEnd(result), 0u);
    const std::vector<double> got = distances(result);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0], 25, 1e-6);
    EXPECT_TRUE(hasRecord("5000 Access violation in activeDocument->MinimumDistance now trying"));

    // A failing fallback reaches the caller.
    pick(2);
    fail(L"AssemblyDocument", L"MinimumDistance", E_FAIL, 1, L"no geometry");
    fail(L"AssemblyDocument", L"MeasureDistance", E_FAIL, 1, L"no geometry");
    EXPECT_THROW(measure->measureEnd(result), _com_error);
}

TEST_F(MeasureObject, RefusesToStartOrEndInAPart) {
    seCom::dispatchPtrT part = newPart();
    // In a part the start is refused with that text; the second scriptStart call only runs to
    // print the text when the check fails.
    EXPECT_NE(scriptStart(1, 1, 1).find("Error in measureDistanceChain"), std::string::npos) << scriptStart(1, 1, 1);
    EXPECT_EQ(runningLocateCommand, nullptr);
    EXPECT_EQ(app->statusText(), catalogText("Msg_PartConn_012") + L".");
    // Without a start, ending in a part also refuses: the result stays 7 and the status shows the
    // document type as unsupported.
    mzComVariantC untouched(7);
    EXPECT_EQ(measure->measureEnd(untouched), 1u);
    EXPECT_EQ(intOf(untouched), 7);
    EXPECT_EQ(app->statusText(), translateAddinString(L"Aktiver Dokumenttyp wird nicht unterst\u00fctzt").toStdWString() + L".");
}

// In an assembly the distance object measures with the assembly's own
// methods: the minimum distance as Solid Edge gives it, and the normal
// distance with its last argument left out.
class AssemblyDistance : public MeasureObject {};

TEST_F(AssemblyDistance, MeasuresOccurrencesWithTheAssemblysMinimumAndNormalDistance) {
    // blocks[0] and blocks[1] are 0.025 apart, blocks[1] and blocks[2] 0.04; the distance object
    // answers in metres, unlike the millimetres of the measure object's chain.
    ProxyPtrT<myDistanceProxyC> distance(new myDistanceProxyC(seCom::dispatchPtrT(application())));
    auto scripted = [](IDispatch* object) { return TeskCadWin::createScriptingProxy(object); };
    clearJournal();
    mzComVariantC byName = mzIDispatchC(static_cast<proxyObjectC*>(distance.get()))
                               .invoke(mzComStringC("getDistance"), mzComVariantC(scripted(blocks[0])),
                                       mzComVariantC(scripted(blocks[1])));
    EXPECT_NEAR(doubleOf(byName), 0.025, 1e-12);
    EXPECT_NEAR(distance->getNormalDistance(scripted(blocks[1]), scripted(blocks[2])), 0.04, 1e-12);
    // The journal lists MinimumDistance, then NormalDistance, and the latter with its last
    // argument missing.
    expectMeasuredThrough(L"AssemblyDocument", {L"MinimumDistance", L"NormalDistance"});
}

// Emptying the picks with a draft active fails in Solid Edge; the measure
// object's destruction logs it and still stops the locate command it fed.
TEST_F(MeasureObject, ItsDestructionSurvivesADraftBecomingActiveWhilePicking) {
    // A start and two picks, then a draft added and active before the measure object is destroyed.
    ASSERT_EQ(measure->measureDistanceChainStart(mzComStringC(""), 1, 3, 0), 0u);
    pick(2);
    add(L"SolidEdge.DraftDocument");
    servicetest::traceEverything();
    enginetest::clearLog();
    // Dropping the only reference destroys the measure object inside the expectation, so any
    // exception from its destructor fails here.
    EXPECT_NO_THROW(measure = ProxyPtrT<myMeasureProxyC>());
    EXPECT_TRUE(hasRecord("40000 ")) << testing::PrintToString(servicetest::recordLines());
    // Either the locate command is gone or it no longer holds a selector, so nothing is left
    // pointing at the destroyed measure object.
    EXPECT_TRUE(runningLocateCommand == nullptr || runningLocateCommand->selector == nullptr);
}
