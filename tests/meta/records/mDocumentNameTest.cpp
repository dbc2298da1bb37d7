// Names of bounded length: the document's own name, short identifiers from
// the short name, the digest of the content or a check value, and unique
// names.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "engineTestHelpers.h"
#include "mDocumentName.h"
#include "metaTestHelpers.h"
#include "tesk/engineService.h"

using metatest::parsed;

namespace {

struct helpfuS {
    void (*fail)(int) = enginetest::standInExport<void (*)(int)>("tcTestHelpfuFail");
    int (*calls)() = enginetest::standInExport<int (*)()>("tcTestHelpfuCallCount");
    const char* (*argument)(int) = enginetest::standInExport<const char* (*)(int)>("tcTestHelpfuArgument");
    bool complete() const { return fail && calls && argument; }
};

// A document with NAME and, unless null, SHORTNAME.
metaObjectC document(const char* name, const char* shortName) {
    std::string text = std::string("PART { NAME { \"") + name + "\" }";
    if (shortName) text += std::string(" SHORTNAME { \"") + shortName + "\" }";
    return parsed((text + " }").c_str());
}

bool isDigest(const std::string& text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (std::string(kShortIdentAlphabet).find(c) == std::string::npos) return false;
    return true;
}

}  // namespace

TEST(MetaDocumentName, ANameThatFitsIsKeptAndALongerOneReplaced) {
    struct caseS {
        const char* name;
        const char* shortName;
        int maxLen;
        const char* result;  // "<digest>": a digest of maxLen characters (16 for a negative one)
    };
    const caseS cases[] = {
        {"a rather long document name", nullptr, -1, "a rather long document name"},
        {"12345678", nullptr, 8, "12345678"},
        {"123456789", nullptr, 8, "<digest>"},
        {"", nullptr, 8, "<digest>"},
        {"123456789", "Short", 8, "Short"},  // the short name fits as it is
        {"a name longer than sixteen", "Bolt M8 x 40 DIN 933", 16, "BoltM8x40DIN933"},
        {"123456789", nullptr, -5, "<digest>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.maxLen));
        metaObjectC tree = document(c.name, c.shortName);
        mDocumentC doc(tree.getTreePtr(), 0);
        std::string result = doc.getNameLimited(c.maxLen).toStdString();
        if (std::string(c.result) == "<digest>")
            EXPECT_TRUE(isDigest(result, c.maxLen < 0 ? 16 : size_t(c.maxLen))) << result;
        else
            EXPECT_EQ(result, c.result);
    }
}

TEST(MetaDocumentName, ShortIdentifiersFallBackFromTheTextToTheDigestToTheCheckValue) {
    helpfuS helpfu;
    ASSERT_TRUE(helpfu.complete());
    metaObjectC tree = document("n", nullptr);
    struct caseS {
        metaTreePtrT node;
        const char* text;
        int maxLen;
        const char* result;
    };
    const caseS cases[] = {
        {tree.getTreePtr(), "fifteen chars..", 16, "fifteen chars.."},
        {tree.getTreePtr(), "Bolt. M8 x 40 . DIN", 16, "BoltM8x40DIN"},
        {metaTreePtrT(), "abc", 3, "TVN_0891568578"},                // fewer than 10 letters and digits left
        {metaTreePtrT(), "123456789", 9, "TVN_3421780262"},          // a check value of 2^31 and above
        {metaTreePtrT(), "0123456789abcdef", 16, "TVN_1757737011"},  // cleaned, but not shorter
    };
    int before = helpfu.calls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(makeShortIdent(c.node, mzComStringC(c.text), c.maxLen).toStdString(), c.result);
    }
    EXPECT_EQ(helpfu.calls(), before);  // no case needed the digest
    EXPECT_EQ(makeShortIdent(mzComStringC("abc"), 3).toStdString(), "TVN_0891568578");

    // With a node the digest of the node's content comes before the check value.
    std::string digest = makeShortIdent(tree.getTreePtr(), mzComStringC("abc"), 3).toStdString();
    EXPECT_TRUE(isDigest(digest, 3)) << digest;
    EXPECT_EQ(helpfu.calls(), before + 1);
    helpfu.fail(1);
    EXPECT_EQ(makeShortIdent(tree.getTreePtr(), mzComStringC("abc"), 3).toStdString(), "TVN_0891568578");
    helpfu.fail(0);
    EXPECT_EQ(computeCrc32("", 0), 0u);
}

TEST(MetaDocumentName, TheDigestIsMadeFromTheSubtreeTextAndDependsOnItOnly) {
    helpfuS helpfu;
    ASSERT_TRUE(helpfu.complete());
    const char* text = "PART { NAME { \"bracket\" } FEATS { 1 2.5 } }";
    metaObjectC first = parsed(text);
    metaObjectC second = parsed(text);
    metaObjectC other = parsed("PART { NAME { \"bracket\" } FEATS { 1 2.6 } }");

    std::string a = makeDigestIdent(first.getTreePtr(), 12).toStdString();
    EXPECT_STREQ(helpfu.argument(0), ("string:" + first.getText(1, 0).toStdString()).c_str());
    EXPECT_STREQ(helpfu.argument(1), "string:abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(helpfu.argument(2), "int:12");
    EXPECT_TRUE(isDigest(a, 12)) << a;
    EXPECT_EQ(makeDigestIdent(second.getTreePtr(), 12).toStdString(), a);
    EXPECT_NE(makeDigestIdent(other.getTreePtr(), 12).toStdString(), a);
    EXPECT_EQ(makeDigestIdent(metaTreePtrT(), 12).toStdString(), "");
}

TEST(MetaDocumentName, WithoutShortNameOrDigestTheNamesAreUniqueInTheProcess) {
    helpfuS helpfu;
    ASSERT_TRUE(helpfu.complete());
    metaObjectC tree = document("a name that is too long", nullptr);
    mDocumentC doc(tree.getTreePtr(), 0);

    // Each test runs in a process of its own: these are its first names.
    helpfu.fail(1);
    long long start = static_cast<long long>(std::time(nullptr));
    std::string first = doc.getNameLimited(8).toStdString();
    std::string second = doc.makeShortName(-5).toStdString();
    long long end = static_cast<long long>(std::time(nullptr));
    helpfu.fail(0);

    struct caseS {
        const std::string& name;
        const char* prefix;
    };
    const caseS cases[] = {{first, "TVN_1_"}, {second, "TVN_2_"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.name.substr(0, 6), c.prefix);
        long long seconds = std::stoll(c.name.substr(6));
        EXPECT_GE(seconds, start);
        EXPECT_LE(seconds, end);
    }
    // Reading the short name left an empty SHORTNAME behind.
    EXPECT_EQ(metatest::childKeys(tree), "NAME SHORTNAME");
}

TEST(MetaDocumentName, TheDigestsOfALongMemberChainTakeNoTimeInTheEngineJournal) {
    helpfuS helpfu;
    ASSERT_TRUE(helpfu.complete());
    auto callCount = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto callAt = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    auto clearCalls = enginetest::standInExport<tcTestEngineCallClearF>("tcTestEngineCallClear");
    ASSERT_TRUE(callCount && callAt && clearCalls);
    // An assembly whose members each hold the next: about 69 KB of text.
    std::string text;
    const int depth = 300;
    for (int i = 0; i < depth; ++i)
        text += "ASSEMBLY { NAME { \"member " + std::to_string(i) + " of a long chain of members " + std::string(160, 'x') +
                "\" } MEMBER { ";
    text += "PART { NAME { \"last\" } }";
    for (int i = 0; i < depth; ++i) text += " } }";
    metaObjectC tree = parsed(text.c_str());
    ASSERT_GT(tree.getText(1, 0).length(), 60000);
    // Every document of the chain, outermost first.
    std::vector<metaTreePtrT> documents;
    for (metaTreePtrT node = tree.getTreePtr(); node;) {
        documents.push_back(node);
        metaTreePtrT member = metaObjectC(node, 0).findChild(metatest::str("MEMBER"));
        node = member ? metaObjectC(member, 0).getChildAt(0) : metaTreePtrT();
    }
    ASSERT_EQ(documents.size(), size_t(depth + 1));
    auto secondsSince = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // What reading the texts alone takes on this machine now.
    auto start = std::chrono::steady_clock::now();
    size_t characters = 0;
    for (metaTreePtrT node : documents) characters += size_t(metaObjectC(node, 0).getText(1, 0).length());
    double reading = secondsSince(start);

    // Each document named as a member document is: the digest of its own
    // subtree.
    clearCalls();
    int before = helpfu.calls();
    start = std::chrono::steady_clock::now();
    for (metaTreePtrT node : documents) {
        std::string name = mDocumentC(node, 0).getNameLimited(16).toStdString();
        EXPECT_TRUE(name == "last" || isDigest(name, 16)) << name;
    }
    double naming = secondsSince(start);
    EXPECT_EQ(helpfu.calls(), before + depth);
    // The innermost assembly's text reached the digest whole.
    EXPECT_EQ(std::string(helpfu.argument(0)), "string:" + metaObjectC(documents[depth - 1], 0).getText(1, 0).toStdString());
    // The journal keeps a long text cut, with its length: the outermost
    // document's comes first.
    std::vector<std::wstring> journaled;
    for (int i = 0, n = callCount(); i < n; ++i) {
        tcEngineCallS call{};
        ASSERT_EQ(callAt(i, &call), 0);
        if (std::string(call.operation ? call.operation : "") == "MD5Calculate") journaled.push_back(call.text ? call.text : L"");
    }
    ASSERT_EQ(journaled.size(), size_t(depth));
    const std::wstring& first = journaled[0];
    const std::wstring tail = L" characters)|abcdefghijklmnopqrstuvwxyz0123456789|int:16";
    EXPECT_EQ(first.find(L"...("), 4096u) << testsupport::narrow(first.substr(0, 40));
    ASSERT_GT(first.size(), tail.size());
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    EXPECT_GT(std::stoul(first.substr(4100)), 60000ul);
    for (const auto& arguments : journaled) EXPECT_LT(arguments.size(), 4200u);
    // Naming took seconds more than reading while the journal and the call
    // copied every text whole; now little more than reading them, also on a
    // loaded machine (the bound scales with what reading takes here).
    EXPECT_LT(naming, 3 * reading + 1.0) << characters << " characters read in " << reading << " s, named in " << naming << " s";
}
