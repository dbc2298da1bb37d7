// The objects of an array the CAD system answers: read from the array's own
// lower bound, from arrays of objects and of variants alike, and another
// array refused instead of copied into an object pointer.
#include <windows.h>
#include <oleauto.h>

#include <vector>

#include <gtest/gtest.h>

#include "seToolsFixture.h"

using namespace setoolstest;

namespace {

// A one-dimensional array of the element type from the lower bound on,
// destroyed with the holder.
struct arrayS {
    SAFEARRAY* array = nullptr;
    arrayS(VARTYPE vt, long lower, ULONG count) {
        SAFEARRAYBOUND bound{count, lower};
        array = SafeArrayCreate(vt, 1, &bound);
    }
    ~arrayS() {
        if (array) SafeArrayDestroy(array);
    }
    arrayS(const arrayS&) = delete;
    arrayS& operator=(const arrayS&) = delete;
};

class ArrayObjects : public toolsFixtureC {};

TEST_F(ArrayObjects, ObjectsAreReadFromTheLowerBoundOutOfObjectAndVariantArraysAndOtherArraysAreRefused) {
    seCom::dispatchPtrT part = newPart();
    IDispatch* objects[2] = {application(), part.GetInterfacePtr()};
    ASSERT_TRUE(objects[0] && objects[1]);

    struct rowS {
        const char* title;
        VARTYPE vt;
        long lower;
        HRESULT expected;  // S_OK: both objects come back in order
    };
    const rowS rows[] = {
        {"objects from 0", VT_DISPATCH, 0, S_OK},
        {"objects from 1", VT_DISPATCH, 1, S_OK},
        {"variants from 1", VT_VARIANT, 1, S_OK},
        {"unknowns from 5", VT_UNKNOWN, 5, S_OK},
        {"doubles", VT_R8, 0, DISP_E_TYPEMISMATCH},
        {"texts from 1", VT_BSTR, 1, DISP_E_TYPEMISMATCH},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.title);
        arrayS a(row.vt, row.lower, 2);
        ASSERT_NE(a.array, nullptr);
        for (long k = 0; k < 2; ++k) {
            long at = row.lower + k;
            if (row.vt == VT_VARIANT) {
                _variant_t element(objects[k], true);
                ASSERT_EQ(SafeArrayPutElement(a.array, &at, &element), S_OK);
            } else if (row.vt == VT_DISPATCH || row.vt == VT_UNKNOWN) {
                ASSERT_EQ(SafeArrayPutElement(a.array, &at, objects[k]), S_OK);
            }
        }
        HRESULT got = S_OK;
        std::vector<seCom::dispatchPtrT> read;
        try {
            read = seCom::arrayObjects(a.array);
        } catch (const _com_error& e) {
            got = e.Error();
        }
        EXPECT_EQ(got, row.expected);
        if (row.expected != S_OK) {
            EXPECT_TRUE(read.empty());
            continue;
        }
        ASSERT_EQ(read.size(), 2u);
        for (size_t k = 0; k < 2; ++k) EXPECT_TRUE(seCom::sameObject(read[k], objects[k])) << "element " << k;
    }
    EXPECT_TRUE(seCom::arrayObjects(nullptr).empty()) << "no array, no objects";
}

// An unknown that fails when it is asked for anything but IUnknown (with
// another error than E_NOINTERFACE), counting its references.
class refusingUnknownC final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_UNEXPECTED;
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    LONG refs = 1;  // the test's own
};

TEST(ArrayObjectsOfUnknowns, AnElementThatFailsToAnswerItsDispatchRaisesAndKeepsNoReference) {
    refusingUnknownC element;
    {
        arrayS a(VT_UNKNOWN, 0, 1);
        ASSERT_NE(a.array, nullptr);
        long at = 0;
        ASSERT_EQ(SafeArrayPutElement(a.array, &at, &element), S_OK);
        ASSERT_EQ(element.refs, 2);
        HRESULT got = S_OK;
        try {
            seCom::arrayObject(a.array, 0);
        } catch (const _com_error& e) {
            got = e.Error();
        }
        EXPECT_EQ(got, E_UNEXPECTED);
        EXPECT_EQ(element.refs, 2) << "the reference the element was read with is let go";
    }
    EXPECT_EQ(element.refs, 1);
}

}  // namespace
