// Saving a built assembly.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dAsm.h"
#include "mzComPath.h"

using namespace buildertest;
using seCom::dispatchPtrT;

namespace {

class AssemblySave : public builderFixtureC {};

}  // namespace

TEST_F(AssemblySave, TheViewIsAppliedBetweenIdlesAndTheFolderIsNotChecked) {
    dispatchPtrT doc(add(L"SolidEdge.AssemblyDocument").get());
    metaObjectC ass = metatest::parsed("ASM { NAME { \"a\" } }");
    std::wstring base = testsupport::scratchDir(L"build3dassembly-save");
    // The tick count makes a folder that does not exist yet, so the successful save below shows
    // that saveAsm creates it.
    std::wstring folder = base + L"\\new-" + std::to_wstring(GetTickCount());
    mzComStringC full = mzComPathC(mzComStringC::fromWide((folder + L"\\top.asm").c_str())).normalized().toString();
    clearJournal();
    EXPECT_EQ(meta3dComAssC::saveAsm(doc, m3dAsmC(ass.getTreePtr(), 0), full,
                                     mzComPathC(mzComStringC::fromWide(folder.c_str())), opts(), creation),
              1);
    EXPECT_NE(GetFileAttributesW(full.toStdWString().c_str()), INVALID_FILE_ATTRIBUTES);
    // The first calls: an idle, the view (beginning with the document's
    // application and an idle of its own), an idle after it.
    std::vector<std::wstring> first;
    // Only calls on the application and the assembly document count; "Type " lines are skipped and
    // collection stops at three.
    for (const auto& line : calls({L"Application", L"AssemblyDocument"})) {
        if (line.rfind(L"Type ", 0) == 0) continue;
        first.push_back(line);
        if (first.size() == 3) break;
    }
    EXPECT_EQ(first, (std::vector<std::wstring>{L"DoIdle method()", L"Parent get()", L"DoIdle method()"}));
    auto status = entriesOf(L"Status");
    ASSERT_EQ(status.size(), 1u);
    size_t idlesBefore = 0;
    // Each bool adds 0 or 1, counting the idles whose sequence comes before the single Status
    // call.
    for (const auto& e : entriesOf(L"DoIdle")) idlesBefore += e.sequence < status[0].sequence;
    EXPECT_GE(idlesBefore, 3u);

    // A folder that cannot be made is not checked: the write fails.
    std::wstring blocker = base + L"\\a-file";
    // A plain file stands where a folder is needed, so the folder below it cannot be created.
    HANDLE h = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    mzComStringC below = mzComPathC(mzComStringC::fromWide((blocker + L"\\sub\\x.asm").c_str())).normalized().toString();
    clearJournal();
    EXPECT_THROW(meta3dComAssC::saveAsm(doc, m3dAsmC(ass.getTreePtr(), 0), below,
                                        mzComPathC(mzComStringC::fromWide((blocker + L"\\sub").c_str())), opts(), creation),
                 _com_error);
    // Exactly one SaveAs is attempted even though the folder could not be made, so no check runs
    // before the write, and the failed write surfaces as the _com_error.
    EXPECT_EQ(entriesOf(L"SaveAs").size(), 1u);
}
