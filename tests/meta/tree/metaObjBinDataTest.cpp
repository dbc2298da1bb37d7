// Bytes kept as text: the record's layout, the 6-bit code and its lengths,
// refusals of malformed and oversized values, files, and the digest through
// the catalog component.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engineTestHelpers.h"
#include "metaObjBinData.h"
#include "metaObjScalar.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::childKeys;
using metatest::parsed;

namespace {

// Each test gets a fresh one-node tree "BIN" with a view on its root; tree is declared first
// because members are initialised in declaration order, so its root exists before bin binds to it.
struct valueS {
    metaObjectC tree = parsed("BIN");
    metaObjBinDataC bin{tree.getTreePtr(), 0};
};

// Reads a child such as CODE or SIZE as an integer property of the view.
int intChild(metaObjectC& view, const char* key) { return getTypedProperty<metaObjIntC>(view, key); }

// Returns the stored coded text of the DATA child as written, before any decoding.
std::string dataText(const metaObjBinDataC& bin) {
    metaObjStrC data(bin.findChild(mzComStringC("DATA")), 0);
    return data.getValue().toStdString();
}

// Decodes the record back into raw bytes; out starts empty, so a refused decode leaves an empty
// string.
std::string bytesOf(const metaObjBinDataC& bin) {
    std::string out;
    bin.getAsStdString(out);
    return out;
}

std::wstring scratchFile(const wchar_t* name) { return testsupport::scratchDir(L"meta-bindata") + L"\\" + name; }

// Reads the whole file in binary mode, in 64 KiB chunks; a file that cannot be opened yields an
// empty string, so later comparisons fail instead of crashing.
std::string readFile(const std::wstring& path) {
    std::string out;
    if (std::FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

// Three bytes are 24 bits, exactly four 6-bit characters, so no padding is involved in this case.
TEST(MetaBinData, ThreeBytesGiveCodeSizeAndDataInTheCodeAlphabet) {
    valueS v;
    ASSERT_TRUE(v.bin.set("abc", 3, 0));
    EXPECT_EQ(childKeys(v.bin), "CODE SIZE DATA");
    EXPECT_EQ(intChild(v.bin, "CODE"), 0);
    EXPECT_EQ(intChild(v.bin, "SIZE"), 3);
    EXPECT_EQ(dataText(v.bin), "om9z");
    EXPECT_EQ(bytesOf(v.bin), "abc");

    // One byte is 8 bits, which needs two 6-bit characters (12 bits), the last one partly padding.
    ASSERT_TRUE(v.bin.set("\x01", 1, 0));
    EXPECT_EQ(dataText(v.bin), "0g");
}

TEST(MetaBinData, DataLengthsAndRoundTripsByByteCount) {
    struct caseS {
        std::string bytes;
        const char* data;  // null: only the length is checked
        size_t length;
    };
    // Each length is the bit count divided by 6 and rounded up: 1 byte gives 2, 2 give 3, 3 give
    // 4, 4 bytes (32 bits) give 6 and 5 bytes (40 bits) give 7.
    const caseS cases[] = {
        {"\x7f", nullptr, 2},
        {"\x80\x01", nullptr, 3},
        {std::string("\0\0\0", 3), "0000", 4},
        {"\xff\xff\xff", ";;;;", 4},
        {"\x12\x34\x56\x78", nullptr, 6},
        {std::string("\xfe\x00\x01\x02\x03", 5), nullptr, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // A fresh record per case, so nothing left from an earlier case can make a check pass.
        valueS v;
        ASSERT_TRUE(v.bin.set(c.bytes.data(), int(c.bytes.size()), 0));
        EXPECT_EQ(dataText(v.bin).size(), c.length);
        if (c.data) {
            EXPECT_EQ(dataText(v.bin), c.data);
        }
        EXPECT_EQ(bytesOf(v.bin), c.bytes);
        std::vector<char> buffer(c.bytes.size());
        // A buffer of exactly the byte count is large enough, and get returns that count.
        EXPECT_EQ(v.bin.get(buffer.data(), int(buffer.size())), int(c.bytes.size()));
    }
}

TEST(MetaBinData, ZeroBytesLeaveNoDataAndAShorterValueReplacesTheWholeRecord) {
    valueS v;
    ASSERT_TRUE(v.bin.set("a longer value", 14, 0));
    // Setting zero bytes drops DATA entirely rather than leaving an empty string, and SIZE becomes
    // 0.
    ASSERT_TRUE(v.bin.set("", 0, 0));
    EXPECT_EQ(childKeys(v.bin), "CODE SIZE");
    EXPECT_EQ(intChild(v.bin, "SIZE"), 0);
    char buffer[8];
    // With no data, get answers -1, and getAsString answers 0 and clears the stale output.
    EXPECT_EQ(v.bin.get(buffer, 8), -1);
    mzComStringC out("stale");
    EXPECT_EQ(v.bin.getAsString(out), 0);
    EXPECT_TRUE(out.isEmpty());

    ASSERT_TRUE(v.bin.set("a longer value", 14, 0));
    ASSERT_TRUE(v.bin.set("xy", 2, 0));
    EXPECT_EQ(childKeys(v.bin), "CODE SIZE DATA");
    EXPECT_EQ(bytesOf(v.bin), "xy");
    // After the longer value, DATA still holds a single string, so the shorter write replaced it
    // rather than adding to it.
    EXPECT_EQ(metaObjectC(v.bin.findChild(mzComStringC("DATA")), 0).getChildCount(), 1);
}

TEST(MetaBinData, ZeroBytesInsideAreKeptAndTooSmallBuffersWriteNothing) {
    valueS v;
    // Lengths are passed explicitly, so embedded zero bytes are stored and decoded like any other
    // byte.
    const std::string bytes("a\0b\0\0c", 6);
    ASSERT_TRUE(v.bin.set(bytes.data(), 6, 0));
    std::string out;
    EXPECT_EQ(v.bin.getAsStdString(out), 6);
    EXPECT_EQ(out, bytes);

    // The dots are sentinels: after a refused get with a buffer one byte short, all six must still
    // be there.
    char buffer[6] = {'.', '.', '.', '.', '.', '.'};
    EXPECT_EQ(v.bin.get(buffer, 5), -1);
    EXPECT_EQ(std::string(buffer, 6), "......");
    EXPECT_EQ(v.bin.get(buffer, 6), 6);
}

TEST(MetaBinData, MalformedAndOversizedValuesAreRefused) {
    struct caseS {
        const char* what;
        const char* record;
    };
    const caseS cases[] = {
        {"a character of the upper alphabet", "BIN { CODE { 0 } SIZE { 3 } DATA { \"om.z\" } }"},
        {"a character outside the alphabet", "BIN { CODE { 0 } SIZE { 3 } DATA { \"om z\" } }"},
        {"a negative size", "BIN { CODE { 0 } SIZE { -3 } DATA { \"om9z\" } }"},
        {"no size", "BIN { CODE { 0 } DATA { \"om9z\" } }"},
    };
    // For every malformed record, get, getAsString and saveToFile all refuse, and the sentinel
    // buffer stays untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed(c.record);
        metaObjBinDataC bin(tree.getTreePtr(), 0);
        char buffer[3] = {'.', '.', '.'};
        EXPECT_EQ(bin.get(buffer, 3), -1);
        EXPECT_EQ(std::string(buffer, 3), "...");
        mzComStringC out;
        EXPECT_EQ(bin.getAsString(out), 0);
        EXPECT_FALSE(bin.saveToFile(mzComStringC(scratchFile(L"refused.bin").c_str())));
    }

    // More data than the size: too much for a buffer of the size.
    metaObjectC longTree = parsed("BIN { CODE { 0 } SIZE { 2 } DATA { \"om9z\" } }");
    metaObjBinDataC longBin(longTree.getTreePtr(), 0);
    char two[2];
    // Four characters decode to three bytes, more than SIZE 2 allows, so both reads refuse.
    EXPECT_EQ(longBin.get(two, 2), -1);
    std::string longOut;
    EXPECT_EQ(longBin.getAsStdString(longOut), 0);

    // Less data than the size: decoded, but never saved as if whole.
    metaObjectC shortTree = parsed("BIN { CODE { 0 } SIZE { 4 } DATA { \"om9z\" } }");
    metaObjBinDataC shortBin(shortTree.getTreePtr(), 0);
    char buffer[4];
    // Here the three decoded bytes are returned although SIZE says 4, but saving still refuses.
    EXPECT_EQ(shortBin.get(buffer, 4), 3);
    EXPECT_FALSE(shortBin.saveToFile(mzComStringC(scratchFile(L"short.bin").c_str())));

    // Counts whose code length would not fit in 32 bits.
    EXPECT_EQ(regroupedLength(8, metaObjBinDataC::kMaxBytes, 6), (8 * metaObjBinDataC::kMaxBytes + 5) / 6);
    EXPECT_EQ(regroupedLength(8, metaObjBinDataC::kMaxBytes + 1, 6), -1);
    valueS v;
    ASSERT_TRUE(v.bin.set("abc", 3, 0));
    // Refused sets, oversized or negative, keep the earlier value "abc".
    EXPECT_FALSE(v.bin.set("x", metaObjBinDataC::kMaxBytes + 1, 0));
    EXPECT_FALSE(v.bin.set("x", -1, 0));
    EXPECT_EQ(bytesOf(v.bin), "abc");
    // A view bound to no node cannot store anything.
    metaObjBinDataC empty;
    EXPECT_FALSE(empty.set("abc", 3, 0));
}

TEST(MetaBinData, AMegabyteFileSurvivesLoadAndSaveByteForByte) {
    std::string bytes(1 << 20, '\0');
    // A fixed seed makes the mebibyte of pseudo-random bytes the same on every run.
    std::mt19937 random(20240607);
    for (char& c : bytes) c = char(random());
    std::wstring source = scratchFile(L"random.bin"), target = scratchFile(L"random-copy.bin");
    {
        std::FILE* f = _wfopen(source.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    // Removing the target first keeps a copy from an earlier run from passing the comparison.
    DeleteFileW(target.c_str());

    valueS v;
    ASSERT_TRUE(v.bin.loadFromFile(mzComStringC(source.c_str())));
    EXPECT_EQ(v.bin.getSize(), 1 << 20);
    // Through the text form of the tree as well.
    metaObjectC back = parsed(v.tree.getText(1, 0).toStdString().c_str());
    metaObjBinDataC reread(back.getTreePtr(), 0);
    ASSERT_TRUE(reread.saveToFile(mzComStringC(target.c_str())));
    EXPECT_TRUE(readFile(target) == bytes);

    // A missing file changes nothing; an empty value saves nothing.
    EXPECT_FALSE(v.bin.loadFromFile(mzComStringC(scratchFile(L"no-such-file.bin").c_str())));
    EXPECT_EQ(v.bin.getSize(), 1 << 20);
    ASSERT_TRUE(v.bin.set("", 0, 0));
    // An empty value is not saved, so the target keeps the bytes written before.
    EXPECT_FALSE(v.bin.saveToFile(mzComStringC(target.c_str())));
    EXPECT_TRUE(readFile(target) == bytes);
}

TEST(MetaBinData, TheDigestComesFromTheCatalogComponentWithItsThreeArguments) {
    // These exports count the calls, report each recorded argument in order and switch on a forced
    // failure.
    auto calls = enginetest::standInExport<int (*)()>("tcTestHelpfuCallCount");
    auto argument = enginetest::standInExport<const char* (*)(int)>("tcTestHelpfuArgument");
    auto fail = enginetest::standInExport<void (*)(int)>("tcTestHelpfuFail");
    ASSERT_TRUE(calls && argument && fail);

    valueS v;
    ASSERT_TRUE(v.bin.set("abc", 3, 0));
    int before = calls();
    mzComStringC digest;
    v.bin.getMD5(digest);
    EXPECT_EQ(calls(), before + 1);
    EXPECT_STREQ(argument(0), "string:om9z");  // the coded text, not the bytes
    EXPECT_STREQ(argument(1), "string:abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(argument(2), "int:16");
    // A null fourth argument shows exactly three arguments were passed.
    EXPECT_EQ(argument(3), nullptr);
    EXPECT_EQ(digest.toStdString(), "5d7afcruuo34uob3");  // MD5 of "om9z" mapped into the alphabet

    // The failure is switched off again right after the one call, so later calls behave normally;
    // the stale text shows a failed call empties the digest.
    fail(1);
    digest = mzComStringC("stale");
    v.bin.getMD5(digest);
    fail(0);
    EXPECT_EQ(calls(), before + 2);
    EXPECT_TRUE(digest.isEmpty());
}
