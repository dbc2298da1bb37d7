// The core library stand-in: its exports fill their cells, the string and
// variant services keep real values, and the interface tables keep their
// slot numbers.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tesk/variantService.h"
#include "standin/testRecords.h"
#include "testSupport.h"
#include "vtableSlot.h"

using testsupport::vtableSlot;

namespace {

// Loads the library once, through the function-local static, and every test shares that handle. A
// failed load stays null for the whole run, which the first test asserts.
HMODULE core() {
    static HMODULE module = testsupport::loadTarvennLibrary(L"TeskCore");
    return module;
}

template <class T>
T* service(const char* exportName) {
    // Looks up the named export, calls it with the address of a null cell and casts whatever it
    // wrote to T. A missing export gives null. The cast checks nothing, so T must match the
    // service that export fills.
    auto fn = reinterpret_cast<mzServiceExportF>(reinterpret_cast<void*>(GetProcAddress(core(), exportName)));
    if (!fn) return nullptr;
    mzIUnknown* cell = nullptr;
    fn(&cell);
    return static_cast<T*>(cell);
}

// Reads a handle's text through the service's wide writer. The result is a plain wide string, not
// a new handle, so these reads don't add to the live-string count checked later.
std::wstring textOf(mzIStringService* s, mzStrH h) {
    tcWideTextS r;
    s->writeWide(h, &r);
    return r.text;
}

}  // namespace

// Each getter must fill its cell with an object whose query for the base interface answers 0 and
// hands back that very pointer.
TEST(CoreLibrary, EveryServiceExportFillsItsCell) {
    ASSERT_NE(core(), nullptr);
    for (const char* name : {"getStringService", "getVariantService", "getVariantArrayService", "getBinaryService",
                             "getDataStreamService", "getPathService", "getFileService", "getEnvService",
                             "getTextStreamService", "getLogService", "getResolverService"}) {
        mzIUnknown* object = service<mzIUnknown>(name);
        ASSERT_NE(object, nullptr) << name;
        mzIUnknown* cell = nullptr;
        EXPECT_EQ(object->QueryInterface(mzIIDS("mzIUnknown"), &cell), 0u) << name;
        EXPECT_EQ(cell, object) << name;
    }
    // This export is not a service getter, so only its presence is checked.
    EXPECT_NE(GetProcAddress(core(), "mzComGetEngineRemote"), nullptr);
}

TEST(CoreLibrary, ReportsWhereItWasLoadedFrom) {
    auto path = reinterpret_cast<const wchar_t* (*)()>(reinterpret_cast<void*>(GetProcAddress(core(), "tcTestModulePath")));
    ASSERT_NE(path, nullptr);
    std::wstring expected = testsupport::tarvennBinDir() + L"\\TeskCore.dll";
    // TRUE makes the ordinal comparison ignore case, so a path that differs from the bin directory
    // only in letter case still matches.
    EXPECT_EQ(CompareStringOrdinal(path(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
        << testsupport::narrow(path());
}

TEST(StringService, KeepsTextAndReleasesHandles) {
    auto* s = service<mzIStringService>("getStringService");
    ASSERT_NE(s, nullptr);
    auto live = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(core(), "tcTestLiveStrings")));
    ASSERT_NE(live, nullptr);
    // The count is taken first, so strings held elsewhere in the process don't affect the balance
    // checked at the end.
    int before = live();

    mzStrH a = nullptr, b = nullptr, c = nullptr;
    // A length of -1 takes the text up to its terminator, as the expected "Quorvane" shows.
    ASSERT_EQ(s->createFromBytes("Quorvane", -1, &a), 0u);
    ASSERT_EQ(s->createFromWide(L"\x00e4\x00f6 \"x\"\n", -1, &b), 0u);
    ASSERT_EQ(s->createCopy(a, &c), 0u);
    EXPECT_EQ(textOf(s, a), L"Quorvane");
    EXPECT_EQ(textOf(s, b), L"\x00e4\x00f6 \"x\"\n");
    ASSERT_EQ(s->append(c, b), 0u);
    EXPECT_EQ(textOf(s, c), L"Quorvane\x00e4\x00f6 \"x\"\n");
    EXPECT_EQ(textOf(s, a), L"Quorvane");  // the copy is independent
    ASSERT_EQ(s->assign(a, b), 0u);
    EXPECT_EQ(textOf(s, a), textOf(s, b));

    int len = -1, cmp = 9;
    EXPECT_EQ(s->length(c, &len), 0u);
    // 15 is the 8 characters of "Quorvane" plus the 7 appended: the two accented letters, the
    // space, the two quotes, x and the newline.
    EXPECT_EQ(len, 15);
    EXPECT_EQ(s->compare(a, b, 1, &cmp), 0u);
    EXPECT_EQ(cmp, 0);
    EXPECT_EQ(textOf(s, nullptr), L"");  // a null handle reads as empty

    // Three creates added three live strings: a, b and the copy c. append and assign added none,
    // and reading a null handle added none.
    EXPECT_EQ(live(), before + 3);
    s->release(&a);
    s->release(&b);
    s->release(&c);
    // release takes the handle's address and clears it, so a released handle can't be used again
    // by mistake.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(live(), before);
}

TEST(VariantService, HoldsRawStringAndNumberValues) {
    auto* s = service<mzIStringService>("getStringService");
    auto* v = service<mzIVariantService>("getVariantService");
    ASSERT_NE(v, nullptr);
    mzVarH h = nullptr;
    ASSERT_EQ(v->createEmpty(&h), 0u);
    int kind = -1;
    v->kind(h, &kind);
    // A fresh empty variant reports kind 0.
    EXPECT_EQ(kind, 0);

    ASSERT_EQ(v->setInt64(h, int64_t(0x123456789abcdef0LL)), 0u);
    int64_t raw = 0;
    EXPECT_EQ(v->getInt64(h, &raw), 0u);
    EXPECT_EQ(raw, int64_t(0x123456789abcdef0LL));
    double d = 0;
    // The variant holds an int64, so the plain double read fails with 1 and does not convert.
    EXPECT_EQ(v->getDouble(h, &d), 1u);  // no conversion on the plain read

    mzStringCellS text{nullptr};
    s->createFromBytes("abc", -1, &text.handle);
    ASSERT_EQ(v->setString(h, &text), 0u);
    // getString fills a separate cell whose handle the test owns and releases itself, as it does
    // with text.handle after setString.
    mzStringCellS back{nullptr};
    ASSERT_EQ(v->getString(h, &back), 0u);
    EXPECT_EQ(textOf(s, back.handle), L"abc");

    mzVarH copy = nullptr;
    ASSERT_EQ(v->createCopy(h, &copy), 0u);
    v->setDouble(h, 0.25);
    mzStringCellS fromCopy{nullptr};
    ASSERT_EQ(v->getString(copy, &fromCopy), 0u);
    // After the original was changed to a double, the copy still reads "abc", so createCopy did
    // not share storage with h.
    EXPECT_EQ(textOf(s, fromCopy.handle), L"abc");

    v->release(&h);
    v->release(&copy);
    s->release(&text.handle);
    s->release(&back.handle);
    s->release(&fromCopy.handle);
}

TEST(InterfaceTables, SlotNumbersAreFixed) {
    // The base interface takes slots 0 to 2, with AddRef between these two, so each service's own
    // methods start at 3. Reordering or inserting declarations moves these numbers, and binary
    // callers that index by slot would then call the wrong method.
    EXPECT_EQ(vtableSlot(&mzIUnknown::QueryInterface), 0);
    EXPECT_EQ(vtableSlot(&mzIUnknown::Release), 2);
    EXPECT_EQ(vtableSlot(&mzIByteReceiver::receive), 3);
    EXPECT_EQ(vtableSlot(&mzIStringService::createEmpty), 3);
    EXPECT_EQ(vtableSlot(&mzIStringService::release), 6);
    EXPECT_EQ(vtableSlot(&mzIStringService::writeWide), 14);
    EXPECT_EQ(vtableSlot(&mzIStringService::compare), 33);
    EXPECT_EQ(vtableSlot(&mzIStringService::charAt), 58);
    EXPECT_EQ(vtableSlot(&mzIStringService::fromInt64), 82);
    EXPECT_EQ(vtableSlot(&mzIVariantService::createEmpty), 3);
    EXPECT_EQ(vtableSlot(&mzIVariantService::release), 25);
    EXPECT_EQ(vtableSlot(&mzIVariantService::kind), 51);
    EXPECT_EQ(vtableSlot(&mzIVariantService::vectorTypeId), 67);
    EXPECT_EQ(vtableSlot(&mzIVariantService::toInt64), 75);
}
