// The part builder's tests: a part meta tree from text, a new part document
// of the CAD stand-in, its build context and a reader with the generation
// handlers, and readings of what the document holds afterwards.
#pragma once

#include <string>
#include <vector>

#include "gen3dPart.h"
#include "m3dPart.h"
#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "seCreate3d.h"
#include "seModel.h"
#include "seToolsFixture.h"

namespace buildtest {

namespace did = solidedge::dispid;

// Creation options as text: "CREAOPTS { ... }" with the settings.
inline std::string options(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string text = "CREAOPTS { CREAOPTSETS {";
    for (const auto& s : settings) text += " CREAOPTSET { KEY { \"" + s.first + "\" } VAL { \"" + s.second + "\" } }";
    return text + " } }";
}

class partBuildFixtureC : public setoolstest::toolsFixtureC {
protected:
    void TearDown() override {
        part.reset();
        tree = metaObjectC();
        document = nullptr;
        toolsFixtureC::TearDown();
    }

    // The part "PART { <content> }" over a new part document (or the one
    // given).
    gen3dPartC& build(const std::string& content, seCom::dispatchPtrT over = {}) {
        tree = metatest::parsed(("PART { " + content + " }").c_str());
        // Option keys are stored normalised.
        metaObjectC settings(metaObjectC(tree.findChild(metatest::str("CREAOPTS")), 0).findChild(metatest::str("CREAOPTSETS")), 0);
        for (int i = 0; i < settings.getChildCount(); ++i) {
            mDocumentCreationOptionSettingC setting(settings.getChildAt(i), 0);
            setting.setKey(setting.getKey());
        }
        document = over ? over : newPart();
        part = std::make_unique<gen3dPartC>(m3dPartC(tree.getTreePtr(), 0), document);
        registerGen3dHandlers(reader);
        return *part;
    }
    // Runs the part's child of the key (ITEMS by default) through the reader.
    void run(const char* key = "ITEMS") { reader.exeNode(tree.findChild(metatest::str(key)), part.get(), 0); }
    // The first node of the key anywhere below the part.
    metaTreePtrT nodeOf(const char* key) {
        metaTreePtrT cursor = tree.getTreePtr();
        return metaObjectC::findMatch(cursor, metatest::str(key), -1);
    }

    sestandin::seDocumentC& state() {
        return *static_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(document));
    }
    sestandin::sePartModelS& model() { return state().state().model; }
    const sestandin::seBodyS& body() { return state().body(); }

    // The member answers the value from now on.
    void forceValue(const wchar_t* cls, const wchar_t* member, long value) {
        sestandin::seFailureS f;
        f.objectClass = cls;
        f.member = member;
        f.mode = sestandin::seFailureS::modeE::value;
        f.value = sestandin::seVariantC::ofLong(value);
        sestandin::seJournalC::instance().addFailure(f);
    }
    // Journal lines of the members of one class.
    std::vector<std::wstring> callsOf(const wchar_t* cls) { return calls({cls}); }

    metaObjectC tree;
    seCom::dispatchPtrT document;
    std::unique_ptr<gen3dPartC> part;
    myMetaReaderC reader;
};

// Counts of faces by surface.
inline int facesOf(const sestandin::seBodyS& b, sestandin::seFaceS::surfaceE s) {
    int n = 0;
    for (const auto& f : b.faces) n += f.surface == s;
    return n;
}

}  // namespace buildtest
