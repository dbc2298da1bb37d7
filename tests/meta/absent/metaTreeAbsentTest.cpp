// Views in a catalog that has the core library but no tree library: every
// use shows the fatal start-up message, answers neutrally and never calls
// through the missing interface.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "metaObjContainer.h"
#include "testSupport.h"

namespace {

// A catalog directory holding only the core library, chosen before the first
// case, before anything binds the tree library.
class noTreeLibraryEnvironmentC : public ::testing::Environment {
public:
    void SetUp() override {
        std::wstring catalog = testsupport::scratchDir(L"meta-absent");
        std::wstring bin = catalog;
        for (const wchar_t* part : {L"\\bin", L"\\x86", L"\\64"}) {
            bin += part;
            CreateDirectoryW(bin.c_str(), nullptr);
        }
        std::wstring core = testsupport::tarvennBinDir() + L"\\TeskCore.dll";
        CopyFileW(core.c_str(), (bin + L"\\TeskCore.dll").c_str(), FALSE);
        DeleteFileW((bin + L"\\TeskMetaApi.dll").c_str());
        EXPECT_TRUE(enginetest::useCatalog(catalog));
    }
};

const ::testing::Environment* const noTreeLibrary = ::testing::AddGlobalTestEnvironment(new noTreeLibraryEnvironmentC);

}  // namespace

// Each message box costs about two seconds here: the case shows only a few.
TEST(MetaTreeAbsent, ViewsAnswerNeutrallyAndShowTheFatalMessage) {
    testsupport::messageBoxCatcherC catcher;
    EXPECT_EQ(getMetaTreeApi(), nullptr);

    metaObjectC parsed(metaParseTextS{}, mzComStringC("A { B }"), 1, 1);
    EXPECT_FALSE(parsed.isValid());
    // A node pointer from elsewhere is not followed without the library.
    metaTreePtrT stray(reinterpret_cast<metaNodeH>(static_cast<uintptr_t>(0x1000)));
    EXPECT_TRUE(stray.getNext().isNull());

    // Empty views never reach the library at all.
    EXPECT_EQ(parsed.getKey().toStdString(), "");
    EXPECT_TRUE(parsed.getOrCreateChild("X").isNull());
    EXPECT_FALSE(parsed.getChildEnum().isValid());
    metaObjKeyContainerC list(parsed, -1);
    EXPECT_EQ(list.getCount(mzComStringC("P")), 0);
    EXPECT_EQ(metaObjIntC(parsed, 0).getValue(), 0);

    ASSERT_EQ(catcher.boxes().size(), 3u);
    for (const auto& box : catcher.boxes()) {
        EXPECT_EQ(box.caption, "Fatal TESK Startup Error");
        EXPECT_EQ(box.text, "Error Load Service:getIMetaTreeApi");
    }
}
