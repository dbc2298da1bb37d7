// The content of an alternate-format representation: the file's bytes with
// its name and the format's name, version and options.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mGeomRepresentation.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::str;

namespace {
// Returns the text of the first child under the named key of view, so the test can check each
// stored string by its key without a typed accessor.
std::string stringOf(const metaObjectC& view, const char* key) {
    mzComStringC value;
    metaTreeGetString(metaObjectC(view.findChild(str(key)), 0).getTreePtr().getFirstChild(), value);
    return value.toStdString();
}
}  // namespace

TEST(AltFormatContent, ContentFromAFileReadsBackWithItsNames) {
    metaObjectC tree = parsed("ALTFMTREP");
    mGeomRepAltFormatC rep(tree.getTreePtr(), 0);
    // A fresh ALTFMTREP has no content yet, and asking for it only looks: the next check shows no
    // child was appended by the call.
    EXPECT_FALSE(rep.getContent().isValid());
    EXPECT_EQ(tree.getChildCount(), 0);  // asking adds nothing

    // The length 10 is passed explicitly because the bytes hold an embedded zero that a plain
    // C-string constructor would stop at; comparing the read-back bytes then shows the content
    // keeps every byte, including the zero and the high bytes.
    const std::string bytes("a\0b\xff\x01 text", 10);
    std::string path = testsupport::narrow(testsupport::scratchDir(L"meta-altformat")) + "\\altfmt.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The arguments are, in order, the file to read, the stored file name, the format name, its
    // version and its options, as the four stringOf checks below confirm field by field.
    mGeomRepAltFormatC::addContentFromFile(tree, str(path.c_str()), str("part.stp"), str("STEP"), str("214"),
                                           str("opt=1"));
    metaObjectC content = rep.getContent();
    ASSERT_TRUE(content.isValid());
    mGeomRepAltFormatContentC data(content.getTreePtr(), 0);
    std::string back;
    // getAsStdString fills back and returns the byte count, so 10 here proves nothing was cut at
    // the embedded zero.
    EXPECT_EQ(data.getAsStdString(back), 10);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(stringOf(content, "FMTNAME"), "STEP");
    EXPECT_EQ(stringOf(content, "FMTVERSION"), "214");
    EXPECT_EQ(stringOf(content, "FMTOPTIONS"), "opt=1");
    EXPECT_EQ(stringOf(content, "FILENAME"), "part.stp");
    std::remove(path.c_str());

    // An unreadable file: a second content without data, the strings
    // written; the first content stays the one found.
    mGeomRepAltFormatC::addContentFromFile(tree, str("Z:\\no\\such\\file.bin"), str("x"), str("IGES"), str("5"),
                                           str(""));
    // The failed read still appends a content, so the tree now holds two children.
    ASSERT_EQ(tree.getChildCount(), 2);
    metaObjectC second(tree.getChildAt(1), 0);
    // The key list holds only the four strings, in the order they were written, and no data child.
    EXPECT_EQ(childKeys(second), "FMTNAME FMTVERSION FMTOPTIONS FILENAME");
    // getContent keeps returning the first content, even though a second one was appended after
    // it.
    EXPECT_EQ(rep.getContent().getTreePtr(), content.getTreePtr());
}

TEST(AltFormatContent, AnOwnedNewContentLeavesNoNodeBehind) {
    // liveNodes is read before the scope so that the node made by createNode(1) and named through
    // setFormatName must be gone once the view leaves the block.
    int before = metatest::liveNodes();
    {
        mGeomRepAltFormatContentC content = mGeomRepAltFormatContentC::createNode(1);
        EXPECT_TRUE(content.keyEquals(str("ALTFMTREPCONTENT")));
        content.setFormatName(str("STEP"));
    }
    EXPECT_EQ(metatest::liveNodes(), before);
}
