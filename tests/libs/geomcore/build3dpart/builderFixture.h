// The builder steps' tests: the stand-in application in-process, the engine
// connection started (the callbacks run in the catalog's engine), creation
// options made through their views, and a creation context.
#pragma once

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "seCreate3d.h"
#include "seToolsFixture.h"
#include "testSupport.h"

namespace buildertest {

class builderFixtureC : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        creation.application = seCom::dispatchPtrT(application());
        local.creation = &creation;
        options = metatest::parsed("CREAOPTS { }");
    }
    void TearDown() override {
        creation.application = nullptr;
        TeskCadComm::TeskCadCommTerm();
        toolsFixtureC::TearDown();
    }
    mDocumentCreationOptionsC opts() { return mDocumentCreationOptionsC(options.getTreePtr(), 0); }
    void setOption(const char* key, const std::string& value) {
        mDocumentCreationOptionSettingC setting = opts().getSettings().appendSetting();
        setting.setKey(mzComStringC(key));
        setting.setValue(mzComStringC(value.c_str()));
    }
    bool noScripts() {
        problem = servicetest::scriptEngineProblem();
        return !problem.empty();
    }
    // The journal entries of a member, in order.
    std::vector<sestandin::seJournalEntryS> entriesOf(const std::wstring& member) {
        std::vector<sestandin::seJournalEntryS> out;
        for (const auto& e : sestandin::seJournalC::instance().entries())
            if (e.member == member) out.push_back(e);
        return out;
    }
    static std::string narrow(const std::wstring& s) { return testsupport::narrow(s); }
    // The generation entry on a whole tree: 1, or 0 with the creation
    // record's message.
    int runTree(metaObjectC& tree) {
        metaTreePtrT root = tree.getTreePtr();
        OccurrenceProps props;
        try {
            return seCreate3d(creation, root, props);
        } catch (...) {
            return 0;
        }
    }
    // A creation option of a document node.
    static void setDocumentOption(metaTreePtrT node, const char* key, const std::string& value) {
        m3dDocumentC(node, 0).getCreationOptions().getSetting(mzComStringC(key), 1).setValue(mzComStringC(value.c_str()));
    }

    seCreation3dS creation;
    gen3dLocalDataC local;
    metaObjectC options;
    std::string problem;
};

}  // namespace buildertest
