// Names of bounded length: the document's own name, short identifiers from
// the short name, the digest of the content or a check value, and unique
// names.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "engineTestHelpers.h"
#include "mDocumentName.h"
#include "metaTestHelpers.h"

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
