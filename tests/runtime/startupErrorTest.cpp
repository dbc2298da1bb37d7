/*
 * Checks showFatalStartupError through a message-box catcher: each call records exactly one box
 * with the fixed caption and the given text, and returns, so a second call adds a second box.
 */
#include "startupError.h"

#include <gtest/gtest.h>

#include "testSupport.h"

TEST(FatalStartupError, ShowsOneBoxWithCaptionAndTextAndReturns) {
    testsupport::messageBoxCatcherC catcher;
    showFatalStartupError("Error Load Service:getStringService");
    ASSERT_EQ(catcher.boxes().size(), 1u);
    EXPECT_EQ(catcher.boxes()[0].caption, "Fatal TESK Startup Error");
    EXPECT_EQ(catcher.boxes()[0].text, "Error Load Service:getStringService");

    showFatalStartupError("Error Load Service:getIMetaTreeApi");
    ASSERT_EQ(catcher.boxes().size(), 2u);
    EXPECT_EQ(catcher.boxes()[1].text, "Error Load Service:getIMetaTreeApi");
}
