// Environment snapshots, text streams and files over the core library's
// services.
#include "mzComEnv.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "coreValueHelpers.h"
#include "mzComFile.h"
#include "mzComTextStream.h"
#include "testSupport.h"

using valuetest::envGuardC;
using valuetest::liveValues;
using valuetest::text;

TEST(ComEnv, LooksUpVariablesOfASnapshot) {
    ASSERT_NE(mzComEnvService(), nullptr);
    // Counts live env values of this kind, so the check after the inner scope shows that every
    // snapshot made inside was released.
    int before = liveValues("env");
    {
        // The block holds NUL-ended entries in the raw environment layout: Alpha, a drive entry
        // that starts with '=', Empty with no value, and Beta, whose value itself contains '='.
        static const wchar_t block[] = L"Alpha=1\0=C:=C:\\skipped\0Empty=\0Beta=two=2\0";
        mzComEnvC env(block);
        mzComStringC value("unchanged");
        // A found name returns 0 and overwrites value; a missing name returns nonzero and leaves
        // value as it was, which the check on Gamma shows.
        EXPECT_EQ(env.lookup(mzComStringC("alpha"), value), 0u);  // names ignore case
        EXPECT_EQ(text(value), "1");
        EXPECT_EQ(env.lookup(mzComStringC("BETA"), value), 0u);
        // Only the first '=' splits name from value, so Beta's value keeps its own "=2".
        EXPECT_EQ(text(value), "two=2");
        value = "unchanged";
        EXPECT_NE(env.lookup(mzComStringC("Gamma"), value), 0u);
        EXPECT_EQ(text(value), "unchanged");

        // Indices count only variables, in block order: 0 is Alpha, 1 is Empty, 2 is Beta, and the
        // drive entry takes no index. With true, the entry must also have a non-empty value.
        EXPECT_TRUE(env.hasEntry(false, 0));
        EXPECT_TRUE(env.hasEntry(false, 1));   // Empty=
        EXPECT_FALSE(env.hasEntry(true, 1));   // ... has no value
        EXPECT_TRUE(env.hasEntry(true, 2));
        EXPECT_FALSE(env.hasEntry(false, 3));  // the drive entry is no variable

        // The guard sets the process variable for this scope; the default snapshot is taken after
        // it, so the lookup can see the variable.
        envGuardC set(L"VELARIX_ENV_TEST", L"seen");
        mzComEnvC process;
        EXPECT_EQ(process.lookup(mzComStringC("velarix_env_test"), value), 0u);
        EXPECT_EQ(text(value), "seen");
        // Two values are live here: the snapshot of the block and the process snapshot.
        EXPECT_EQ(liveValues("env"), before + 2);
    }
    EXPECT_EQ(liveValues("env"), before);
}

TEST(ComTextStream, ReadsAndWritesText) {
    ASSERT_NE(mzComTextStreamService(), nullptr);
    int before = liveValues("textstream");
    {
        mzComStringC source("first line\r\nsecond\nthird");
        mzComTextStreamC stream(source);
        // The 24 characters are 10 for "first line", 2 for CRLF, 6 for "second", 1 for LF and 5
        // for "third".
        EXPECT_EQ(stream.remaining(), 24u);
        // The line ending, CRLF here, is dropped from the returned line.
        EXPECT_EQ(text(stream.readLine()), "first line");
        // A limit of 3 stops the read inside the line, and the next readLine returns the rest up
        // to the LF.
        EXPECT_EQ(text(stream.readLine(3)), "sec");  // the rest is the next read
        EXPECT_EQ(text(stream.readLine()), "ond");
        EXPECT_EQ(text(stream.read(2)), "th");
        // Writes go to the end of the stream, not to the read position, so readAll returns the
        // unread "ird" followed by both writes.
        EXPECT_EQ(stream.write(mzComStringC(" and more")), 0u);
        EXPECT_EQ(stream.write("!"), 0u);
        EXPECT_EQ(text(stream.readAll()), "ird and more!");
        EXPECT_TRUE(stream.atEnd());
        EXPECT_EQ(text(stream.read(5)), "");
        EXPECT_EQ(text(source), "first line\r\nsecond\nthird");  // the source is not changed

        mzComTextStreamC early(source);
        // After release the handle is null and reads return empty text; a released stream no
        // longer counts as live, so only stream is counted below.
        EXPECT_EQ(early.release(), 0u);
        EXPECT_EQ(early.handle(), nullptr);
        EXPECT_EQ(text(early.readAll()), "");
        EXPECT_EQ(liveValues("textstream"), before + 1);
    }
    EXPECT_EQ(liveValues("textstream"), before);
}

TEST(ComFile, OpensWritesAndClosesAFile) {
    ASSERT_NE(mzComFileService(), nullptr);
    std::wstring name = testsupport::scratchDir(L"files") + L"\\file.txt";
    // Removes a file left by an earlier run so exists() starts out false.
    DeleteFileW(name.c_str());
    int before = liveValues("file");
    {
        mzComFileC file{mzComStringC(name.c_str())};
        EXPECT_FALSE(file.exists());
        EXPECT_FALSE(file.open(mzFileRead));  // nothing to read yet
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(file.close(), 0u);          // nothing to close
        EXPECT_TRUE(file.open(mzFileWrite));
        EXPECT_TRUE(file.isOpen());
        EXPECT_TRUE(file.exists());
        EXPECT_EQ(file.close(), 0u);
        EXPECT_TRUE(file.open(mzFileRead));
        EXPECT_TRUE(file.atEnd());            // an empty file
        // An unknown mode fails without closing the read handle that is already open.
        EXPECT_FALSE(file.open(99));          // no such mode: the file stays as it is
        EXPECT_TRUE(file.isOpen());

        mzComFileC unnamed;
        EXPECT_FALSE(unnamed.exists());
        EXPECT_FALSE(unnamed.open(mzFileWrite));
        // The unnamed value counts as live even though it was never opened.
        EXPECT_EQ(liveValues("file"), before + 2);
    }
    // The file was closed with its value.
    EXPECT_NE(DeleteFileW(name.c_str()), 0);
    EXPECT_EQ(liveValues("file"), before);
}
