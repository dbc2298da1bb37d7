// The process-wide list of built-in option pages: made once however many
// threads ask, handed out as independent copies, freed by its cleanup and
// made again afterwards, with the baselog records of its life.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "mDllBatchExportPage.h"
#include "meshTestHelpers.h"
#include "testSupport.h"

using metatest::str;

namespace {

// This selects only the list's destroyInstance among the registered global cleanups. The context
// pointer is ignored.
bool isListCleanup(globalCleanupFn callback, void*) {
    return callback == &mDllIfaceOptionPageBuildInListS::destroyInstance;
}

// Each test runs this first so that it starts without a list, and runs it again at the end so that
// it leaves none behind.
void runListCleanup() { runSelectedGlobalCleanups(&isListCleanup, nullptr); }

// Writes the baselog to a file of its own while it lives; text() is what
// was written, as 8-bit text.
class baselogFileC {
public:
    // The old file is deleted so that counts start at zero. ENABLE_BASELOG is pointed at the file
    // until the destructor clears it.
    explicit baselogFileC(const wchar_t* name) : path_(testsupport::scratchDir(name) + L"\\baselog.log") {
        DeleteFileW(path_.c_str());
        SetEnvironmentVariableW(L"ENABLE_BASELOG", path_.c_str());
    }
    ~baselogFileC() { SetEnvironmentVariableW(L"ENABLE_BASELOG", nullptr); }

    std::string text() const {
        std::ifstream in(testsupport::narrow(path_).c_str(), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeping the low byte of each two-byte unit turns the ASCII records back into text. A
        // trailing odd byte is dropped.
        std::string out;  // the UTF-16LE file as 8-bit text
        for (size_t i = 0; i + 1 < raw.size(); i += 2) out += raw[i];
        return out;
    }
    int count(const std::string& record) const {
        std::string all = text();
        int n = 0;
        // The search resumes one character past each hit, so overlapping occurrences are counted
        // too.
        for (size_t at = all.find(record); at != std::string::npos; at = all.find(record, at + 1)) ++n;
        return n;
    }

private:
    std::wstring path_;
};

// This record is logged each time the list is made.
const char* const kCreated = "SINGLETON INSTANTIATED mDllIfaceOptionPageBuildInListS";

}  // namespace

TEST(BuiltInOptionPages, TwoThreadsAskingAtOnceGetOneListWithOnePage) {
    runListCleanup();
    baselogFileC log(L"builtin-pages-threads");
    std::atomic<int> waiting{2};
    mDllIfaceOptionPageBuildInListS* lists[2] = {nullptr, nullptr};
    // Each thread decrements the counter and spins until both have done so. This makes the two
    // calls to getBuiltInOptionPages start at nearly the same moment.
    auto ask = [&](int i) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        lists[i] = &getBuiltInOptionPages();
    };
    std::thread first(ask, 0), second(ask, 1);
    first.join();
    second.join();
    ASSERT_NE(lists[0], nullptr);
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(lists[0]->size(), 1u);
    // Both threads got the same list with its single page, and the list was made exactly once.
    EXPECT_EQ(log.count(kCreated), 1) << log.text();
    EXPECT_NE(log.text().find("[       1000]"), std::string::npos) << log.text();
    runListCleanup();
}

TEST(BuiltInOptionPages, FoundPagesAreCopiesThatOutliveTheListsCleanup) {
    runListCleanup();
    // The node count is taken after the list is gone, so it can be compared once the copy and the
    // list are freed.
    int base = metatest::liveNodes();
    baselogFileC log(L"builtin-pages-cleanup");
    {
        mDllIfaceOptionPageC found = findBuiltInOptionPage(str("OPTPAGEBATCHEXPORT"));
        ASSERT_TRUE(found.isValid());
        EXPECT_TRUE(found.isOwned());
        // Lookup by ID is case-sensitive: the lowercase ID finds nothing.
        EXPECT_FALSE(findBuiltInOptionPage(str("optpagebatchexport")).isValid());
        found.setId(str("changed"));
        // Renaming the found copy leaves the list's own page, which is still found by its original
        // ID.
        EXPECT_TRUE(findBuiltInOptionPage(str("OPTPAGEBATCHEXPORT")).isValid());

        runListCleanup();
        EXPECT_EQ(mDllIfaceOptionPageBuildInListS::state(), 0);
        // After the cleanup the list's state is 0, but the owned copy still holds its new ID and
        // its timeout default of 180.
        EXPECT_EQ(found.getId().toStdString(), "changed");
        EXPECT_EQ(found.findItem(str("batchtimeout")).getIntValue(), 180);
    }
    EXPECT_EQ(metatest::liveNodes(), base) << "the list's tree and the copy are freed";
    EXPECT_EQ(log.count("SINGLETON DESTROYING mDllIfaceOptionPageBuildInListS"), 1) << log.text();
    EXPECT_EQ(log.count("SINGLETON DESTROYED    mDllIfaceOptionPageBuildInListS"), 1) << log.text();

    // Asked again, the list is made anew.
    EXPECT_EQ(getBuiltInOptionPages().size(), 1u);
    // Asking again after the cleanup rebuilds the list and logs a second creation.
    EXPECT_EQ(log.count(kCreated), 2) << log.text();
    runListCleanup();
    EXPECT_EQ(metatest::liveNodes(), base);
}
