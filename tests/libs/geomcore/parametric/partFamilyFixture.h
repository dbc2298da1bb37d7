// The part-family builder's tests: the CAD stand-in in-process with the
// engine connection started, parametric documents written as text, and the
// stand-in's kept part family read back.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "buildseparam.h"
#include "buildseparamfeaturefactory.h"
#include "m3dParamDocument.h"
#include "metaTestHelpers.h"
#include "mDocumentCreationOptions.h"
#include "seJournal.h"
#include "seModel.h"
#include "sePart.h"
#include "seToolsFixture.h"
#include "testSupport.h"

namespace familytest {

using namespace setoolstest;

// One feature with one instance: its kind, measures and location.
struct featureS {
    std::string name, type;
    std::vector<double> measures;
    int locationType = 0;
    std::vector<double> location{};
};

inline std::string numbers(const std::vector<double>& values) {
    std::string out;
    for (double v : values) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g ", v);
        out += text;
    }
    return out;
}

// A document whose features each have one instance (feature i: instance,
// location and vector i); each model instance names the features it uses.
inline std::string paramText(const std::vector<featureS>& features,
                             const std::vector<std::pair<std::string, std::vector<int>>>& instances = {},
                             const std::string& prefs = "") {
    std::string feats, fis, locs, vecs, mis, refs;
    for (size_t i = 0; i < features.size(); ++i) {
        const featureS& f = features[i];
        std::string n = std::to_string(i);
        feats += "PFEAT { NAME { \"" + f.name + "\" } TYPE { \"" + f.type + "\" } PFEATIREFS { " + n + " } } ";
        fis += "PFEATI { NAME { \"" + f.name + "\" } PFEATUREREF { " + n + " } PLOCATIONREF { " + n +
               " } PFEATUREVECTORREF { " + n + " } } ";
        locs += "PLOC { TYPE { " + std::to_string(f.locationType) + " } PLOCVALS { " +
                numbers(f.location.empty() ? std::vector<double>{0, 0, 0, 0, 0, 0} : f.location) + "} } ";
        vecs += "PFEATVEC { PDELS { " + numbers(f.measures) + "} } ";
    }
    for (size_t k = 0; k < instances.size(); ++k) refs += std::to_string(k) + " ";
    for (const auto& mi : instances) {
        std::string refs;
        for (int r : mi.second) refs += std::to_string(r) + " ";
        mis += "PMODELI { NAME { \"" + mi.first + "\" } PFEATIREFS { " + refs + "} } ";
    }
    return "PDOC { PDOCPREFS { " + prefs + " } PFEATS { " + feats + "} PFEATIS { " + fis + "} PLOCS { " + locs +
           "} PFEATVECS { " + vecs + "} PMODELIS { " + mis + "} PMODELS { PMODEL { NAME { \"Family\" } PMODELIREFS { " +
           refs + "} } } }";
}

class familyFixtureC : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
        creation.application = seCom::dispatchPtrT(application());
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        creation.application = nullptr;
        sestandin::seJournalC::instance().clearFailures();
        sestandin::setFeatureDimensionsMode(0);
        EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
        toolsFixtureC::TearDown();
    }

    static sestandin::seDocumentC* docOf(IDispatch* part) {
        return dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(part));
    }
    static sestandin::sePartModelS& modelOf(IDispatch* part) { return docOf(part)->state().model; }

    // The default bodies of the document built in a new part.
    seCom::dispatchPtrT buildDefaults(metaObjectC& tree) {
        seCom::dispatchPtrT part = newPart();
        clearJournal();
        FeatureFactoryC::instance().CreateDefaultFeatures(m3dParamDocumentC(tree.getTreePtr(), 0), part);
        return part;
    }

    // The calls of the classes as "member kind(args)", in order.
    std::vector<std::wstring> callsOf(const std::vector<std::wstring>& classes) { return calls(classes); }
    // The calls of one member (any class), each as its arguments.
    std::vector<std::wstring> argsOf(const std::wstring& member) {
        std::vector<std::wstring> out;
        for (const auto& e : seJournalC::instance().entries()) {
            if (e.member != member) continue;
            std::wstring line;
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i) line += L", ";
                line += e.args[i].missing ? L"missing" : e.args[i].value;
            }
            out.push_back(line);
        }
        return out;
    }

    void setOption(metaObjectC& tree, const char* key, const std::string& value) {
        m3dParamDocumentC document(tree.getTreePtr(), 0);
        document.getCreationOptions().getSetting(mzComStringC(key), 1).setValue(mzComStringC(value.c_str()));
    }

    // A folder of this test process (ctest runs programs side by side).
    std::wstring pool(const wchar_t* name) {
        std::wstring dir = testsupport::scratchDir(L"family-" + std::to_wstring(GetCurrentProcessId())) + L"\\" + name;
        CreateDirectoryW(dir.c_str(), nullptr);
        return dir;
    }

    // Every dimension's type (3) reads the value from now on.
    static void answerDimensionType(long type) {
        sestandin::seFailureS f;
        f.objectClass = L"Dimension";
        f.member = L"DimensionType";
        f.mode = sestandin::seFailureS::modeE::value;
        f.value = sestandin::seVariantC::ofLong(type);
        seJournalC::instance().addFailure(f);
    }

    static std::string narrow(const std::wstring& s) { return testsupport::narrow(s); }

    seCreation3dS creation;
};

}  // namespace familytest
