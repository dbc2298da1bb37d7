// String values over the core library's string service: handles and their
// ownership, the edge cases callers rely on, conversions through receivers
// that collect text handed over in pieces, and the receivers themselves.
#include "mzComString.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Live string objects of the core library stand-in.
int liveStrings() {
    // Calls the service first so the core library is loaded; GetModuleHandleW only finds modules
    // that are already loaded, it does not load them.
    mzComStringService();  // loads the core library
    HMODULE core = GetModuleHandleW(L"TeskCore.dll");
    if (!core) return -1;
    // GetProcAddress yields a generic function pointer, so the cast passes through void(*)() to
    // the real signature. A missing module or export gives -1, which the callers' ASSERT_GE
    // rejects.
    auto fn = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestLiveStrings")));
    return fn ? fn() : -1;
}

std::string s8(const mzComStringC& s) { return s.toStdString(); }

// One table row: a label for failures, a lambda that produces the observed result as text, and the
// text expected.
struct caseS {
    const char* what;
    std::function<std::string()> actual;
    std::string expected;
};

// Each lambda runs only here, one row at a time, and the row's label is printed on a mismatch.
void runTable(const std::vector<caseS>& table) {
    for (const auto& c : table) EXPECT_EQ(c.actual(), c.expected) << c.what;
}

// Turns bool results into text so they fit the string-valued table.
std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

TEST(ComString, HandlesAreOwnedCopiedAndMoved) {
    ASSERT_NE(mzComStringService(), nullptr);
    int before = liveStrings();
    ASSERT_GE(before, 0);
    {
        // Both the default string and an empty literal allocate a handle, which raises the live
        // count by two.
        mzComStringC byDefault;
        mzComStringC literal("");
        EXPECT_NE(byDefault.handle(), nullptr);
        EXPECT_NE(literal.handle(), nullptr);
        EXPECT_EQ(byDefault.length(), 0);
        EXPECT_EQ(literal.length(), 0);
        EXPECT_EQ(liveStrings(), before + 2);

        // A copy gets its own handle, so appending to it leaves literal empty.
        mzComStringC copy(literal);
        EXPECT_NE(copy.handle(), literal.handle());
        copy += "x";
        EXPECT_EQ(s8(literal), "");

        mzComStringC moved(static_cast<mzComStringC&&>(copy));
        EXPECT_EQ(copy.handle(), nullptr);
        EXPECT_EQ(s8(moved), "x");
        // Three strings are live: byDefault, literal and moved. copy gave its handle to moved.
        EXPECT_EQ(liveStrings(), before + 3);

        // Assignment to a moved-from string makes a new handle.
        copy = moved;
        EXPECT_NE(copy.handle(), nullptr);
        EXPECT_EQ(s8(copy), "x");

        // Move assignment releases the target's own handle.
        byDefault = static_cast<mzComStringC&&>(moved);
        // byDefault gave up its own handle when it took moved's, while copy had just gained one,
        // so the count is back at three.
        EXPECT_EQ(liveStrings(), before + 3);
        byDefault = "abc";
        EXPECT_EQ(s8(byDefault), "abc");
        // Assigning text to a string that already has a handle does not add one.
        EXPECT_EQ(liveStrings(), before + 3);

        // The cell form is the same handle.
        EXPECT_EQ(byDefault.cell()->handle, byDefault.handle());
        // fromCell maps the cell back to the same object address that cell() was taken from.
        EXPECT_EQ(&mzComStringC::fromCell(*byDefault.cell()), &byDefault);
    }
    EXPECT_EQ(liveStrings(), before);
}

// The edge cases callers rely on, as one table; each row gives the observed
// result as text.
TEST(ComString, EdgeCasesOfTheStringValue) {
    // Returns the token and the remainder joined by "|". For "a;b;c" that is "a|b;c": takeToken
    // removes the token and one separator from s.
    auto token = [](const char* text) {
        mzComStringC s(text);
        mzComStringC t = s.takeToken(";");
        return s8(t) + "|" + s8(s);
    };
    // Returns the parsed value together with the ok flag, so a failed parse (0, not ok) differs
    // from a real 0.
    auto parsed = [](const char* text) {
        bool ok = false;
        int v = mzComStringC(text).toInt(&ok);
        return std::to_string(v) + (ok ? " ok" : " not ok");
    };
    // Five wide characters with a zero at index 2. The length constructor keeps all five, while
    // the table expects toBstr to stop at the zero (length 2).
    const wchar_t withZero[] = {L'a', L'b', 0, L'c', L'd'};
    // A few rows worth tracing. In "abcabc", "bc" occurs at 1 and 4, and searching backwards from
    // 3 finds 1. The third argument of indexOf is 0 to ignore case and 1 to match case. arg fills
    // the lowest-numbered placeholder, so "%2 %1" becomes "%2 a" and then "b a". Width 10 with
    // fill '0' pads 1234 with six zeros. char(0xE4) is negative, so widening sign-extends it to
    // 0xFFE4 (65508).
    runTable({
        {"empty literal: length 0", [] { return std::to_string(mzComStringC("").length()); }, "0"},
        {"length -1 reads to the terminator", [] { return s8(mzComStringC("abcdef", -1)); }, "abcdef"},
        {"length 3 takes three characters", [] { return s8(mzComStringC("abcdef", 3)); }, "abc"},
        {"wide text with a length", [] { return s8(mzComStringC(L"wxyz", 2)); }, "wx"},
        {"one-character string", [] { return s8(mzComStringC(mzComCharC('q'))); }, "q"},
        {"null _bstr_t gives an empty string", [] { return std::to_string(mzComStringC(_bstr_t()).length()); }, "0"},
        {"_bstr_t text", [] { return s8(mzComStringC::fromBstr(_bstr_t(L"bstr"))); }, "bstr"},
        {"toBstr of an empty string is allocated",
         [] { return boolText(static_cast<const wchar_t*>(mzComStringC().toBstr()) != nullptr); }, "true"},
        {"zero in the middle kept in the wide text",
         [&] { return std::to_string(mzComStringC(withZero, 5).toStdWString().size()); }, "5"},
        {"zero in the middle ends the _bstr_t",
         [&] { return std::to_string(mzComStringC(withZero, 5).toBstr().length()); }, "2"},
        {"absent text: index -1", [] { return std::to_string(mzComStringC("abc").indexOf("x")); }, "-1"},
        {"absent text: contains false", [] { return boolText(mzComStringC("abc").contains("x")); }, "false"},
        {"lastIndexOf from -1 finds the last", [] { return std::to_string(mzComStringC("abcabc").lastIndexOf("bc", -1)); }, "4"},
        {"lastIndexOf from 3", [] { return std::to_string(mzComStringC("abcabc").lastIndexOf("bc", 3)); }, "1"},
        {"indexOf ignoring case", [] { return std::to_string(mzComStringC("xxABC").indexOf("abc", 0, 0)); }, "2"},
        {"indexOf case-sensitive misses", [] { return std::to_string(mzComStringC("xxABC").indexOf("abc", 0, 1)); }, "-1"},
        {"startsWith", [] { return boolText(mzComStringC("prefix.rest").startsWith("prefix")); }, "true"},
        {"startsWith a later occurrence only", [] { return boolText(mzComStringC("xab").startsWith("ab")); }, "false"},
        {"endsWith a text, ignoring case", [] { return boolText(mzComStringC("file.txt").endsWith(".TXT", 0)); }, "true"},
        {"endsWith a longer text", [] { return boolText(mzComStringC("ab").endsWith("xab")); }, "false"},
        {"endsWith with an earlier occurrence only", [] { return boolText(mzComStringC("abxx").endsWith("ab")); }, "false"},
        {"endsWith a character", [] { return boolText(mzComStringC("abc").endsWith('c')); }, "true"},
        {"endsWith a character, empty string", [] { return boolText(mzComStringC("").endsWith('c')); }, "false"},
        {"contains a character", [] { return boolText(mzComStringC("a;b").contains(';')); }, "true"},
        {"takeToken a;b;c", [&] { return token("a;b;c"); }, "a|b;c"},
        {"takeToken without separator", [&] { return token("abc"); }, "abc|"},
        {"takeToken ;b", [&] { return token(";b"); }, "|b"},
        {"takeToken of an empty string", [&] { return token(""); }, "|"},
        {"mid with count -1 takes the rest", [] { return s8(mzComStringC("abcdef").mid(2, -1)); }, "cdef"},
        {"mid with a count", [] { return s8(mzComStringC("abcdef").mid(1, 2)); }, "bc"},
        {"chained arg fills %1 then %2", [] { return s8(mzComStringC("%1-%2").arg("x").arg("y")); }, "x-y"},
        {"lowest-numbered placeholder first", [] { return s8(mzComStringC("%2 %1").arg("a").arg("b")); }, "b a"},
        {"ten-digit number padded with zeros", [] { return s8(mzComStringC("%1").arg(1234, 10, 10, '0')); }, "0000001234"},
        {"number of 0.1, g, 14", [] { return s8(mzComStringC::number(0.1, 'g', 14)); }, "0.1"},
        {"number of the int -7", [] { return s8(mzComStringC::number(-7)); }, "-7"},
        {"toInt of abc", [&] { return parsed("abc"); }, "0 not ok"},
        {"toInt of 42", [&] { return parsed("42"); }, "42 ok"},
        {"compare ABC abc ignoring case", [] { return std::to_string(mzComStringC("ABC").compare("abc", 0)); }, "0"},
        {"ABC == abc", [] { return boolText(mzComStringC("ABC") == mzComStringC("abc")); }, "false"},
        {"0xE4 widens to 0xFFE4", [] { return std::to_string(mzComCharC(char(0xE4)).unicode()); }, "65508"},
    });

    // A separator of several characters is skipped whole.
    mzComStringC s("key::value");
    // The whole two-character separator is consumed, not just its first character.
    EXPECT_EQ(s8(s.takeToken("::")), "key");
    EXPECT_EQ(s8(s), "value");
}

TEST(ComString, PlaceholdersNumbersAndParsing) {
    // Width pads on the left ("ab" to "..ab" at width 4). 'g' with 14 keeps 14 significant digits,
    // so 1/3 shows fourteen threes and the 15-digit integer switches to exponent form. Exponents
    // use at least two digits ("1e+20").
    runTable({
        {"every occurrence of the placeholder", [] { return s8(mzComStringC("%1+%1").arg("z")); }, "z+z"},
        {"width 0 adds nothing", [] { return s8(mzComStringC("[%1]").arg(-5, 10, 0, ' ')); }, "[-5]"},
        {"string argument padded on the left", [] { return s8(mzComStringC("[%1]").arg(mzComStringC("ab"), 4, '.')); }, "[..ab]"},
        {"double argument", [] { return s8(mzComStringC("v=%1").arg(2.5, 'g', 14)); }, "v=2.5"},
        {"64-bit argument", [] { return s8(mzComStringC("%1").arg(int64_t(-9000000000LL))); }, "-9000000000"},
        {"no placeholder leaves the text", [] { return s8(mzComStringC("plain").arg("x")); }, "plain"},
        {"number of 1/3, g, 14", [] { return s8(mzComStringC::number(1.0 / 3.0, 'g', 14)); }, "0.33333333333333"},
        {"number of 1e20, g, 14 (C99 exponent)", [] { return s8(mzComStringC::number(1e20, 'g', 14)); }, "1e+20"},
        {"number of 123456789012345, g, 14", [] { return s8(mzComStringC::number(123456789012345.0, 'g', 14)); }, "1.2345678901234e+14"},
        {"number of an unsigned", [] { return s8(mzComStringC::number(4000000000u)); }, "4000000000"},
        {"number in base 16", [] { return s8(mzComStringC::number(255, 16)); }, "ff"},
        {"literal on both sides of +", [] { return s8("<" + mzComStringC("m") + ">"); }, "<m>"},
        {"wide literal on both sides of +", [] { return s8(L"<" + mzComStringC("m") + L">"); }, "<m>"},
        {"left and right", [] { return s8(mzComStringC("abcdef").left(2) + mzComStringC("abcdef").right(2)); }, "abef"},
    });

    struct parseCaseS {
        const char* text;
        int value;
        bool ok;
    };
    // Surrounding spaces are accepted. Trailing letters, empty text and values beyond int range
    // all give 0 with ok false.
    for (const auto& c : {parseCaseS{" -17 ", -17, true}, parseCaseS{"12x", 0, false}, parseCaseS{"", 0, false},
                          parseCaseS{"99999999999", 0, false}}) {
        // ok starts at the opposite of the expected value, which proves toInt writes the flag in
        // both directions.
        bool ok = !c.ok;
        EXPECT_EQ(mzComStringC(c.text).toInt(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    EXPECT_DOUBLE_EQ(mzComStringC("2.25").toDouble(&ok), 2.25);
    EXPECT_TRUE(ok);
    // Only a dot is accepted as the decimal separator.
    EXPECT_EQ(mzComStringC("2,25").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mzComStringC("x").toInt(), 0);  // no ok flag given
    // 70000 is outside the short range of -32768 to 32767, so the result is 0 and ok is false.
    EXPECT_EQ(mzComStringC("70000").toShort(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mzComStringC("-9000000000").toInt64(&ok), -9000000000LL);
    EXPECT_TRUE(ok);
}

TEST(ComString, ComparisonCaseAndDerivedCopies) {
    mzComStringC upper("ABC"), lower("abc");
    // compare with 0 ignores case, while == and < compare exactly. 'A' (0x41) sorts before 'a'
    // (0x61), so upper < lower.
    EXPECT_EQ(upper.compare(lower, 0), 0);
    EXPECT_FALSE(upper == lower);
    EXPECT_TRUE(upper != lower);
    EXPECT_TRUE(upper < lower);
    EXPECT_TRUE(mzComStringC("abc") == "abc");
    EXPECT_LT(mzComStringC("abc").compare("abd"), 0);
    EXPECT_GT(mzComStringC("b").compare("a"), 0);

    EXPECT_EQ(s8(mzComStringC("Integer").toLower()), "integer");

    // Normalised names: deterministic, idempotent, equal for names that
    // differ only in letter case.
    mzComStringC a = mzComStringC("PoolPath").normalized();
    mzComStringC b = mzComStringC("poolPath").normalized();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.normalized() == a);
    EXPECT_TRUE(mzComStringC("PoolPath").normalized() == a);
    EXPECT_FALSE(mzComStringC("PoolPaths").normalized() == a);

    // cleaned must leave ordinary identifiers and wildcard patterns exactly as they are.
    for (const char* plain : {"poolPath", "Placement", "UI_Mode2", "*.par", "a?b"}) {
        EXPECT_EQ(s8(mzComStringC(plain).cleaned()), plain);
    }

    mzComStringC x("MiXeD"), y("mixed");
    x.caseFold();
    y.caseFold();
    EXPECT_TRUE(x == y);

    // Without a translation the text stays as it is.
    EXPECT_EQ(s8(mzComStringC("Open file").translate("velarix")), "Open file");
}

TEST(ComString, ChangesInPlaceAndCharacters) {
    mzComStringC s("a-b-A");
    // The third argument 1 matches case, so only the lowercase "a" is replaced here and "A" only
    // in the next call.
    s.replace("a", "x", 1);
    EXPECT_EQ(s8(s), "x-b-A");
    s.replace("A", "yy", 1);
    EXPECT_EQ(s8(s), "x-b-yy");
    // Position 1 with count 3 replaces "-b-", turning "x-b-yy" into "x+yy". In the remove calls
    // below, a count of -1 removes everything from the position on.
    s.replace(1, 3, "+");
    EXPECT_EQ(s8(s), "x+yy");
    s.remove(0, 2);
    EXPECT_EQ(s8(s), "yy");
    s.remove(1, -1);
    EXPECT_EQ(s8(s), "y");
    s.clear();
    EXPECT_EQ(s.length(), 0);
    // clear empties the text but keeps the handle.
    EXPECT_NE(s.handle(), nullptr);
    s += "tail";
    s += L"!";
    EXPECT_EQ(s8(s), "tail!");

    mzComStringC t("cat");
    EXPECT_EQ(t.at(1), mzComCharC('a'));
    // Indexing yields a writable element. Assignment, += and mapUpper all change the string
    // itself: 't' + 1 becomes 'u', and index 1 becomes upper case.
    t[0] = mzComCharC('b');
    EXPECT_EQ(s8(t), "bat");
    t[2] += 1;
    EXPECT_EQ(s8(t), "bau");
    t[1].mapUpper();
    EXPECT_EQ(s8(t), "bAu");
    EXPECT_TRUE(t[1] == mzComCharC('A'));

    EXPECT_EQ(mzComCharC('A').unicode(), 0x41);
    // A default character is code 0.
    EXPECT_EQ(mzComCharC().unicode(), 0);
    EXPECT_TRUE(mzComCharC('7').isDigit());
    EXPECT_FALSE(mzComCharC('7').isLetter());
    EXPECT_TRUE(mzComCharC('k').isLetter());
    EXPECT_FALSE(mzComCharC('-').isDigit() || mzComCharC('-').isLetter());
    mzComCharC c('a');
    c += 2;
    EXPECT_EQ(c, mzComCharC('c'));
    EXPECT_LT(mzComCharC('a'), mzComCharC('b'));
}

TEST(ComString, ConversionsCollectEveryPiece) {
    // The stand-in hands text over a few characters at a time.
    const char* longText = "interface.name.with.many.pieces";
    // The core library hands text over a few characters at a time, and this text is longer than
    // one piece. Each conversion must therefore append every piece to match the full text.
    mzComStringC s(longText);
    EXPECT_EQ(s.toStdString(), longText);
    EXPECT_EQ(s.toLocal8Bit(), longText);
    EXPECT_EQ(s.toByteString(), longText);
    EXPECT_EQ(s.toStdWString(), L"interface.name.with.many.pieces");
    EXPECT_STREQ(static_cast<const wchar_t*>(s.toBstr()), L"interface.name.with.many.pieces");

    // Check-value text of a non-ASCII character.
    EXPECT_EQ(mzComStringC(L"\u00e4").toByteString(), "\xC3\xA4");

    EXPECT_EQ(mzComStringC().toStdString(), "");
}

TEST(ComString, ReceiversAppendPiecesAndAnswerTheirInterface) {
    mzComObjPtrT<mzIByteReceiverImpl> bytes(new mzIByteReceiverImpl);
    // receive appends exactly the given count: "cdef" with 3 adds "cde", and a null pointer with
    // count 0 adds nothing, giving "abcde".
    EXPECT_EQ(bytes->receive("ab", 2), 0u);
    EXPECT_EQ(bytes->receive("cdef", 3), 0u);
    EXPECT_EQ(bytes->receive(nullptr, 0), 0u);
    EXPECT_EQ(bytes->buffer(), "abcde");

    // Wrapping the object in an interface pointer yields the object's own interface part, not a
    // separate object, and takes a second reference.
    mzComPtrT<mzIByteReceiver> asReceiver(bytes.get());
    ASSERT_TRUE(asReceiver);
    EXPECT_EQ(static_cast<void*>(asReceiver.get()), static_cast<void*>(static_cast<mzIByteReceiver*>(bytes.get())));
    EXPECT_EQ(bytes->refCount(), 2);

    // Another receiver's interface is not answered.
    mzComPtrT<mzIWCharReceiver> wide;
    // Asking for another receiver's interface returns 1 and leaves the pointer empty, while the
    // base interface is answered with 0.
    EXPECT_EQ(query(bytes.get(), wide), 1u);
    EXPECT_FALSE(wide);
    mzComPtrT<mzIUnknown> unknown;
    EXPECT_EQ(query(bytes.get(), unknown), 0u);
    EXPECT_TRUE(unknown);

    mzComObjPtrT<mzIWCharReceiverImpl> wides(new mzIWCharReceiverImpl);
    wides->receive(L"xy", 2);
    wides->receive(L"z", 1);
    EXPECT_EQ(wides->buffer(), L"xyz");
    mzComPtrT<mzIWCharReceiver> asWide(wides.get());
    EXPECT_TRUE(asWide);
    // Building an interface pointer from an object of another receiver type yields an empty
    // pointer instead of forcing a cast.
    mzComPtrT<mzIByteReceiver> notBytes(wides.get());
    EXPECT_FALSE(notBytes);
}
