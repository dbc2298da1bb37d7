// The file and path functions and the value classes with a core library that
// offers none of the value services nor the resolver: each use shows the
// fatal message naming the missing export, nothing crashes, and the results
// are the failure answers.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadSystem.h"
#include "mzComBinary.h"
#include "mzComDataStream.h"
#include "mzComEnv.h"
#include "mzComFile.h"
#include "mzComPath.h"
#include "mzComTextStream.h"
#include "engineTestHelpers.h"
#include "testSupport.h"

namespace {

// Loads the core library from the catalog of the variant without the value
// services: chosen before the first case, before anything binds them.
class absentServicesEnvironmentC : public ::testing::Environment {
public:
    void SetUp() override { EXPECT_TRUE(enginetest::useVariant(L"novalues")); }
};

const ::testing::Environment* const absentServices =
    ::testing::AddGlobalTestEnvironment(new absentServicesEnvironmentC);

// The texts of the boxes, each once, in order of their first appearance.
std::vector<std::string> distinctTexts(const testsupport::messageBoxCatcherC& catcher) {
    std::vector<std::string> out;
    for (const auto& box : catcher.boxes()) {
        EXPECT_EQ(box.caption, "Fatal TESK Startup Error");
        bool seen = false;
        for (const auto& t : out) seen = seen || t == box.text;
        if (!seen) out.push_back(box.text);
    }
    return out;
}

}  // namespace

// Each message box costs about two seconds on the test platform: the cases
// below make as few as show every message.
TEST(AbsentServices, FileAndPathFunctionsFailWithTheFatalMessage) {
    ASSERT_NE(mzComStringService(), nullptr);  // the string service is there
    testsupport::messageBoxCatcherC catcher;
    EXPECT_FALSE(TeskCadSystem::fileExists(mzComStringC("C:\\windows")));
    EXPECT_EQ(TeskCadSystem::resolveEnvironment(mzComStringC("$OSNAME")).toStdString(), "");
    EXPECT_EQ(distinctTexts(catcher), (std::vector<std::string>{"Error Load Service:getPathService",
                                                                "Error Load Service:getResolverService"}));
    // Every attempt shows the message again.
    catcher.clear();
    TeskCadSystem::resolveEnvironment(mzComStringC("x"));
    EXPECT_EQ(catcher.boxes().size(), 1u);
}

TEST(AbsentServices, ValueClassesAnswerWithoutTheirServices) {
    ASSERT_NE(mzComStringService(), nullptr);
    testsupport::messageBoxCatcherC catcher;
    {
        // Values made without their service have no handle. The destructors
        // that hand back whatever the handle holds try again (and show the
        // message again); the path's destructor has nothing to hand back.
        mzComBinaryC binary("abc", 3);
        EXPECT_EQ(binary.handle(), nullptr);
        mzComDataStreamC stream;
        EXPECT_EQ(stream.handle(), nullptr);
        mzComPathC path{mzComStringC("C:\\x.par")};
        EXPECT_EQ(path.handle(), nullptr);
        mzComFileC file{mzComStringC("C:\\x.par")};
        EXPECT_EQ(file.handle(), nullptr);
        mzComEnvC env;
        EXPECT_EQ(env.handle(), nullptr);
        mzComTextStreamC text{mzComStringC("abc")};
        EXPECT_EQ(text.handle(), nullptr);
    }
    EXPECT_EQ(distinctTexts(catcher), (std::vector<std::string>{
                                          "Error Load Service:getBinaryService",
                                          "Error Load Service:getDataStreamService",
                                          "Error Load Service:getPathService",
                                          "Error Load Service:getFileService",
                                          "Error Load Service:getEnvService",
                                          "Error Load Service:getTextStreamService",
                                      }));

    // A test answers false without calling the absent service.
    catcher.clear();
    mzComPathC path{mzComStringC("C:\\x.par")};
    EXPECT_FALSE(path.exists());
    EXPECT_EQ(catcher.boxes().size(), 2u);  // the path's destructor has no handle to hand back
}
