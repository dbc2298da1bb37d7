// Binary data and data streams over the core library's services: handles and
// their ownership, the matrix round trip through a stream, reads past the end
// and reads of the wrong kind.
#include "mzComBinary.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "coreValueHelpers.h"
#include "mzComDataStream.h"

using valuetest::liveValues;
using valuetest::text;

namespace {

std::string bytesOf(const mzComBinaryC& b) {
    const char* p = static_cast<const char*>(b.data());
    return p ? std::string(p, b.size()) : std::string();
}

}  // namespace

TEST(ComBinary, HoldsCopiesAndHandsBackItsBlocks) {
    ASSERT_NE(mzComBinaryService(), nullptr);
    int before = liveValues("binary");
    ASSERT_GE(before, 0);
    {
        mzComBinaryC empty;
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_EQ(empty.data(), nullptr);

        mzComBinaryC bytes("ab\0cd", 5);  // a zero byte inside is kept
        EXPECT_EQ(bytes.size(), 5u);
        EXPECT_EQ(bytesOf(bytes), std::string("ab\0cd", 5));

        mzComBinaryC copy(bytes);
        EXPECT_NE(copy.handle(), bytes.handle());
        EXPECT_EQ(copy.setData("xyz", 3), 0u);
        EXPECT_EQ(bytesOf(copy), "xyz");
        EXPECT_EQ(bytesOf(bytes), std::string("ab\0cd", 5));

        // Replacing the content with a part of itself.
        EXPECT_EQ(copy.setData(static_cast<const char*>(copy.data()) + 1, 2), 0u);
        EXPECT_EQ(bytesOf(copy), "yz");

        empty = bytes;
        EXPECT_EQ(bytesOf(empty), std::string("ab\0cd", 5));
        empty = empty;
        EXPECT_EQ(empty.size(), 5u);

        mzComBinaryC moved(static_cast<mzComBinaryC&&>(copy));
        EXPECT_EQ(copy.handle(), nullptr);
        EXPECT_EQ(copy.size(), 0u);  // a null handle reads as an empty block
        copy = bytes;                // and gets a handle of its own again
        EXPECT_EQ(bytesOf(copy), std::string("ab\0cd", 5));
        EXPECT_EQ(liveValues("binary"), before + 4);
    }
    EXPECT_EQ(liveValues("binary"), before);
}

TEST(ComDataStream, MatrixRoundTripAndReadPastTheEnd) {
    ASSERT_NE(mzComDataStreamService(), nullptr);
    int streamsBefore = liveValues("stream");
    double matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : i * 0.125 - 1e-300 * i;
    matrix[13] = -0.0;
    matrix[14] = 123456789.987654321;
    {
        mzComDataStreamC writer;
        for (double v : matrix) writer << v;
        EXPECT_FALSE(writer.isEmpty());

        mzComDataStreamC reader(writer.content());
        double back[16] = {};
        for (double& v : back) reader >> v;
        EXPECT_TRUE(reader.isOk());
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(std::memcmp(back, matrix, sizeof matrix), 0);

        double seventeenth = 42.0;
        reader >> seventeenth;
        EXPECT_FALSE(reader.isOk());
        EXPECT_EQ(seventeenth, 42.0);  // a failed read leaves the value unchanged
        EXPECT_EQ(liveValues("stream"), streamsBefore + 2);
    }
    EXPECT_EQ(liveValues("stream"), streamsBefore);
}

TEST(ComDataStream, CarriesEveryKindAndRefusesAReadOfAnotherKind) {
    mzComDataStreamC writer;
    EXPECT_TRUE(writer.isEmpty());
    writer << mzComStringC("Quorvane \xe4") << mzComBinaryC("\x01\x00\x02", 3) << mzComPathC(mzComStringC("C:\\a.par"))
           << int32_t(-7) << uint32_t(4000000000u) << int64_t(-1234567890123LL) << true << 0.5;

    mzComDataStreamC reader(writer.content());
    mzComStringC s;
    mzComBinaryC b;
    mzComPathC p;
    int32_t i = 0;
    uint32_t u = 0;
    int64_t l = 0;
    bool flag = false;
    double d = 0;
    reader >> s >> b >> p >> i >> u >> l >> flag >> d;
    EXPECT_TRUE(reader.isOk());
    EXPECT_EQ(text(s), "Quorvane \xe4");
    EXPECT_EQ(std::string(static_cast<const char*>(b.data()), b.size()), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(text(p.toString()), "C:\\a.par");
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, -1234567890123LL);
    EXPECT_TRUE(flag);
    EXPECT_EQ(d, 0.5);

    // A double where an int was written: the read fails, the value and the
    // read position stay, and the stream is no longer ok.
    mzComDataStreamC mixed;
    mixed << int32_t(5);
    mzComDataStreamC again(mixed.content());
    double wrong = 9.0;
    again >> wrong;
    EXPECT_FALSE(again.isOk());
    EXPECT_EQ(wrong, 9.0);
    int32_t right = 0;
    again >> right;
    EXPECT_EQ(right, 5);
    EXPECT_FALSE(again.isOk());  // "every read so far" stays false

    // A stream over a truncated content fails on the cut value.
    mzComBinaryC whole = writer.content();
    mzComBinaryC cut(whole.data(), 5);
    mzComDataStreamC partial(cut);
    mzComStringC untouched("kept");
    partial >> untouched;
    EXPECT_FALSE(partial.isOk());
    EXPECT_EQ(text(untouched), "kept");
}
