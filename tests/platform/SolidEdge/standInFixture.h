// A stand-in application for one test, with its Documents collection.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <vector>

#include <gtest/gtest.h>

#include "dispatchCall.h"
#include "seModel.h"
#include "solidedge/seDispIds.h"
#include "testSupport.h"

namespace setest {

class standInFixtureC : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        sestandin::seJournalC::instance().clear();
        app = sestandin::makeObject<sestandin::seApplicationC>();
        docs = getObject(app->dispatch(), solidedge::dispid::application::Documents);
    }
    void TearDown() override {
        docs.reset();
        app->shutdown();
        app.reset();
        // The views' drop targets are gone; calls of other programs that
        // reached them before are answered while the apartment still is.
        testsupport::answerWaitingCalls();
        OleUninitialize();
    }
    // Documents.Add with a program id and the further arguments.
    seComPtrT<IDispatch> add(const wchar_t* progId, std::vector<seVariantC> more = {}) {
        std::vector<seVariantC> args = {seVariantC::ofString(progId)};
        for (auto& m : more) args.push_back(m);
        return callObject(docs.get(), solidedge::dispid::documents::Add, args);
    }

    seComPtrT<sestandin::seApplicationC> app;
    seComPtrT<IDispatch> docs;
};

}  // namespace setest
