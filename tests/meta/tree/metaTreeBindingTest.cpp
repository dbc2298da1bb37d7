// Binding the tree library's interface: one export call for the life of the
// process, and with the library missing the fatal start-up message on every
// use and a null interface.
#include <gtest/gtest.h>

#include "metaTestHelpers.h"
#include "testSupport.h"

TEST(MetaTreeBinding, TheExportIsCalledOnceOverManyUses) {
    IMetaTreeApi* api = getMetaTreeApi();
    ASSERT_NE(api, nullptr);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(getMetaTreeApi(), api);
        metaObjectC view(mzComStringC("NODE"), 1);
        EXPECT_TRUE(view.keyEquals(mzComStringC("NODE")));
    }
    EXPECT_EQ(metatest::counter(TM_TEST_API_CALLS), 1);
}

TEST(MetaTreeBinding, AMissingLibraryShowsTheFatalMessageOnEveryUseAndGivesNull) {
    metaTreeServiceC absent(L"TeskMetaApiAbsent", "getIMetaTreeApi");
    testsupport::messageBoxCatcherC catcher;
    EXPECT_EQ(absent.get(), nullptr);
    ASSERT_EQ(catcher.boxes().size(), 1u);
    EXPECT_EQ(catcher.boxes()[0].caption, "Fatal TESK Startup Error");
    EXPECT_EQ(catcher.boxes()[0].text, "Error Load Service:getIMetaTreeApi");
    // The next use binds again, fails again and says so again.
    EXPECT_EQ(absent.get(), nullptr);
    ASSERT_EQ(catcher.boxes().size(), 2u);
    EXPECT_EQ(catcher.boxes()[1].text, "Error Load Service:getIMetaTreeApi");
}
