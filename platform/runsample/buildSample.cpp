// The main job's build step: a meta tree of a part or an assembly is built
// through the 3D generation entry (its document handlers, the real creation
// road of the add-in) against the CAD stand-in in this process, and saved
// where the tree's creation options say. Prints the built files, the
// creation record's message on failure, and what the build asked of the
// CAD system, counted by member.
//
// Usage: velarixbuild.exe FILE [POOL]; POOL is the folder the documents go
// to when the tree names none (its "poolPath").
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <map>
#include <string>

#include "TeskCadComm.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "metaObject.h"
#include "seCreate3d.h"
#include "seModel.h"
#include "seOccurrences.h"

namespace {

std::string narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Every part and assembly of the tree (the root, its siblings and the
// members below them) without a "poolPath" gets the pool folder.
void setPool(metaTreePtrT node, const std::wstring& pool) {
    for (; node; node = node.getNext()) {
        metaObjectC view(node, 0);
        if (view.keyEquals(mzComStringC("PART")) || view.keyEquals(mzComStringC("ASSEMBLY"))) {
            mDocumentCreationOptionSettingC setting = m3dDocumentC(node, 0).getCreationOptions().getSetting(mzComStringC("poolPath"), 1);
            if (setting.getValue().isEmpty()) setting.setValue(mzComStringC::fromWide(pool.c_str()));
        }
        if (view.keyEquals(mzComStringC("ASSEMBLY")) || view.keyEquals(mzComStringC("MEMBER"))) setPool(node.getFirstChild(), pool);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: velarixbuild FILE [POOL]\n");
        return 2;
    }
    OleInitialize(nullptr);
    int status = 0;
    {
        auto app = sestandin::makeObject<sestandin::seApplicationC>();
        if (!TeskCadComm::TeskCadCommInit(1)) {
            std::printf("the catalog engine did not start\n");
            app->shutdown();
            OleUninitialize();
            return 2;
        }
        metaObjectC tree(metaLoadFileS{}, mzComStringC::fromWide(argv[1]), 1, 1);
        if (!tree.getTreePtr()) {
            std::printf("the file could not be read as a meta tree\n");
            status = 1;
        } else {
            if (argc > 2) setPool(tree.getTreePtr(), argv[2]);
            seCreation3dS creation;
            creation.application = seCom::dispatchPtrT(app->dispatch());
            creation.moduleName = mzComStringC("velarix");
            OccurrenceProps props;
            metaTreePtrT root = tree.getTreePtr();
            sestandin::seJournalC::instance().clear();
            int built = 0;
            try {
                built = seCreate3d(creation, root, props);
            } catch (...) {
                built = 0;
            }
            if (built != 1) {
                std::printf("the build failed: %s\n", creation.message.toStdString().c_str());
                for (const auto& e : sestandin::seJournalC::instance().entries())
                    if (FAILED(e.result)) std::printf("  failed call: %s\n", narrow(e.text()).c_str());
                status = 1;
            }
            for (uint64_t i = 0; i < creation.documentNames.size(); ++i)
                std::printf("built %s\n", creation.documentNames[i].toStdString().c_str());
            std::map<std::wstring, int> counts;
            for (const auto& e : sestandin::seJournalC::instance().entries()) ++counts[e.objectClass + L"." + e.member];
            std::printf("calls into the CAD system, by member:\n");
            for (const auto& c : counts) std::printf("  %5d %s\n", c.second, narrow(c.first).c_str());
        }
        TeskCadComm::TeskCadCommTerm();
        app->shutdown();
    }
    OleUninitialize();
    return status;
}
