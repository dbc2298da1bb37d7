// The negative-part placements against the CAD stand-in in-process: the
// engine connection, the place-manager dialog stand-in with the placement
// manager on it, a placed meta document, a placement whose parameters a
// test sets, picks written straight into the manager's selection, and the
// stand-in's kept part model to read back what was built.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadXchg.h"
#include "TeskCadXchgPlacement.h"
#include "answeringObjects.h"
#include "cadNativeTypes.h"
#include "metaTestHelpers.h"
#include "placeDialogStandIn.h"
#include "seCommand.h"
#include "seLocateCommand.h"
#include "seModel.h"
#include "sePart.h"
#include "seSolid.h"
#include "seToolsFixture.h"
#include "seplacementmanager.h"
#include "standin/xchgStandIn.h"
#include "testSupport.h"

namespace negativetest {

namespace did = solidedge::dispid;
using seCom::dispatchPtrT;

// A placement that answers its parameters by name; a name without value
// is a parameter the placement does not have.
inline TeskCadXchg::cadPlacementC placementWith(std::map<std::string, mzComVariantC> values) {
    return TeskCadXchg::cadPlacementC(placementtest::byNameObjectC::make(
        [values](const std::string& name, const mzComVariantArrayC& arguments, mzComVariantC& result,
                 mzComPtrT<mzIException>&) -> unsigned {
            result = mzComVariantC();
            if (name == "GetCountComponentPathEntries") {
                result = mzComVariantC(0);
                return 0;
            }
            if (name != "GetParameterByName" || arguments.size() < 1) return 0;
            mzComStringC key;
            arguments[0].getString(&key);
            auto found = values.find(key.toStdString());
            if (found == values.end()) return 0;
            proxiestest::answeringObjectC* parameter = nullptr;
            mzComPtrT<mzIDispatch> object = proxiestest::answeringObjectC::make(&parameter);
            parameter->answer("GetValue", found->second);
            result = mzComVariantC(object);
            return 0;
        }));
}

inline mzComVariantC matrixValue(std::initializer_list<double> values) {
    TeskCadProxies::matrixC4x4<double> m;
    int i = 0;
    for (double v : values) m.m[i++] = v;
    return TeskCadProxies::variantFromMatrix(m);
}

// A negative part: one drilling along the frame's first axis, at unit base
// 1000 (Solid Edge lengths).
inline std::string negativePart(const char* shortName, const std::string& moreItems = "") {
    return std::string("PART { SHORTNAME { \"") + shortName +
           "\" } MTYP { NEG } PARTPREFS { UNITBASE { 1000 } } ITEMS { "
           "DRILLING { NAME { \"D\" } STARTPOINT { 0 0 0 } DIRECTION { -1 0 0 } DIAMETER { 1 } DEPTH { 2 } } " +
           moreItems + "} }";
}

class negativeFixtureC : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // The engine connection is made once per process and kept.
        static const bool connected = TeskCadComm::TeskCadCommInit(1);
        ASSERT_TRUE(connected);
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testsupport::scratchDir(L"negative-holes-" + std::wstring(test, test + std::strlen(test)));
        manager = sePlacementManager::InitInstance(dispatchPtrT(application()), dialog.root());
        ASSERT_TRUE(manager);
        manager->PrePlace();
        dialog.clearJournal();
    }
    void TearDown() override {
        manager.release();
        sePlacementManager::Teardown();
        if (runningLocateCommand) {
            runningLocateCommand->selector = nullptr;
            stopLocateCommand(application());
        }
        placedTree = metaObjectC();
        for (const auto& f : files) DeleteFileW(f.c_str());
        toolsFixtureC::TearDown();
    }

    // The placed document: the meta tree and its file name.
    void placeTree(const std::string& text, const wchar_t* fileName = L"D:\\cat\\neg.par") {
        placedTree = metatest::parsed(text.c_str());
        dialog.setPlaced("MetaDocument", mzComVariantC(TeskCadXchg::getDispatchFromMetaObject(placedTree.getTreePtr(), 0)));
        dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(fileName)));
    }

    // A plate 20 x 10 x 5 (z from 0 to 5) with through holes of the radii
    // ({x, y, r}) at the centres, as the active document.
    dispatchPtrT holedPlate(const std::vector<std::array<double, 3>>& holes) {
        dispatchPtrT part = newPart();
        dispatchPtrT base = profileOn(part, 1);
        rectangle(base, 0, 0, 20, 10);
        dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        dispatchPtrT model = seCom::callObject(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(base, 2, 5));
        for (const auto& h : holes) {
            dispatchPtrT profile = profileOn(part, 1);
            circle(profile, h[0], h[1], h[2]);
            dispatchPtrT cutouts = seCom::getObject(model, did::model::ExtrudedCutouts);
            seCom::callObject(cutouts, did::features::AddExtruded, extrusionArgs(profile, 2, 5));
        }
        releaseProfiles();
        return part;
    }
    // The same plate with holes of radius 2.
    dispatchPtrT platePart(std::initializer_list<std::pair<double, double>> holes) {
        std::vector<std::array<double, 3>> withRadius;
        for (const auto& h : holes) withRadius.push_back({h.first, h.second, 2});
        return holedPlate(withRadius);
    }

    // The picks as the locate command leaves them: objects and points.
    void select(const std::vector<vectorC3d<double>>& points, IDispatch* object) {
        manager->getSelectedObjects().clear();
        manager->getSelectedPoints().clear();
        for (const auto& p : points) {
            manager->getSelectedObjects().push_back(dispatchPtrT(object));
            manager->getSelectedPoints().append(p);
        }
    }

    static sestandin::seDocumentC* documentOf(IDispatch* doc) {
        return dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(doc));
    }
    static sestandin::sePartModelS& modelOf(IDispatch* doc) { return documentOf(doc)->state().model; }

    std::wstring saveAndReopen(IDispatch* doc, const wchar_t* name, dispatchPtrT& reopened) {
        std::wstring full = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        files.push_back(full);
        reopened = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(full.c_str())});
        return full;
    }

    mzComStringC statusText() { return mzComStringC::fromBstr(seCom::toText(seCom::get(application(), did::application::StatusBar))); }
    std::vector<long> filter() { return sestandin::runningCommandOf(app.get())->mouse()->locateFilter; }
    // The dialog commands after the placement's own reads.
    std::vector<std::string> dialogCommands() {
        std::vector<std::string> out;
        for (const std::string& c : dialog.commands())
            if (c != "GetPlaceManagerPlacedDocument") out.push_back(c);
        return out;
    }
    static void setModelingMode(IDispatch* part, long mode) { seCom::put(part, 24753, seCom::i4(mode)); }

    placementtest::placeDialogC dialog;
    mzComObjPtrT<sePlacementManager> manager;
    metaObjectC placedTree;
    std::wstring folder;
    std::vector<std::wstring> files;
};

}  // namespace negativetest
