// The add-in object in process for the tests: a fresh CAD stand-in
// Application with the add-in registered, the object created as the host
// creates it, connected on request and disconnected at the end; the
// journal's calls of one member and the sinks still connected.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "addInTestHelpers.h"
#include "seAddIn.h"
#include "seModel.h"
#include "solidedge/seIds.h"

namespace addintest {

namespace fw = SolidEdgeFramework;
using sestandin::seApplicationC;

typedef std::vector<std::string> linesT;

inline const wchar_t* kAssemblyCategory = L"{26618395-09D6-11D1-BA07-080036230602}";
inline const wchar_t* kDMAssemblyCategory = L"{2C3C2A72-3A4A-471D-98B5-E3A8CFA4A2BF}";
inline const wchar_t* kWeldmentCategory = L"{7313526A-276F-11D4-B64E-00C04F79B2BF}";

inline int countOf(const linesT& lines, const std::string& text) {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The member of the stand-in's class fails with the HRESULT from now on
// (until the journal's failures are cleared).
inline void failMember(const wchar_t* objectClass, const wchar_t* member, HRESULT hr) {
    sestandin::seFailureS failure;
    failure.objectClass = objectClass;
    failure.member = member;
    failure.hr = hr;
    sestandin::seJournalC::instance().addFailure(failure);
}

// The journal's calls of one member, in order.
inline std::vector<sestandin::seJournalEntryS> journalOf(const wchar_t* member) {
    std::vector<sestandin::seJournalEntryS> out;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        if (e.member == member) out.push_back(e);
    return out;
}

class AddInObject : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        sestandin::seJournalC::instance().clear();
        app = sestandin::makeObject<seApplicationC>();
        ASSERT_TRUE(addintest::addMainAddIn(*app.get(), addIn, object));
    }
    void TearDown() override {
        if (object) {
            object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
            object->Release();
        }
        app->shutdown();
        app.reset();
        OleUninitialize();
    }
    HRESULT connect() { return object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, addIn->dispatch()); }
    size_t sinksLeft() const {
        return app->sinkCount(fw::IID_ISEApplicationEvents) + app->sinkCount(fw::IID_ISEShortCutMenuEvents) +
               app->sinkCount(fw::IID_ISEFileUIEvents) + addIn->events()->sinkCount(fw::IID_ISEAddInEvents) +
               addIn->sinkCount(fw::IID_ISEAddInEdgeBarEventsEx);
    }

    sestandin::seComPtrT<seApplicationC> app;
    sestandin::seAddInC* addIn = nullptr;
    ATL::CComObject<CSEAddIn>* object = nullptr;
};

// The menu items of the assembly's menu (two groups under parents, one
// item at the top) and one of the part's menu, in the engine stand-in.
inline void addAssemblyItems() {
    auto add = enginetest::standInExport<void (*)(const wchar_t*, const wchar_t*, const wchar_t*, int, const wchar_t*,
                                                  const wchar_t*)>("tcTestMenuAddItemEx");
    ASSERT_TRUE(add);
    add(L"asm,menu", L"Insert", L"Insert help", 31, L"Tools", L"insert.png");
    add(L"asm,menu", L"Open", L"Open help", 32, L"", L"open.png");
    add(L"asm,menu", L"Drill", L"Drill help", 33, L"Tools", L"drill.png");
    add(L"asm,menu", L"Bolt", L"Bolt help", 34, L"Fix", L"bolt.png");
    add(L"asm,menu", L"Nut", L"Nut help", 35, L"Fix", L"nut.png");
    add(L"part,menu", L"Weld", L"Weld help", 36, L"", L"weld.png");
}

}  // namespace addintest
