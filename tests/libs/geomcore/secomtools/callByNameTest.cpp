// Calls by name: the member is found by its name and called with the
// argument types given; every failure, an answer other than S_OK included,
// is reported by the result, and only an object result that cannot be asked
// for its interface raises.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "seToolsFixture.h"

namespace {

using sestandin::seJournalC;
using sestandin::seShapeProbeC;
using setoolstest::toolsFixtureC;
namespace did = solidedge::dispid;

class CallByName : public toolsFixtureC {};

// The journal's last entry of the class as "<member> <kind>(<vt> <value>, ...)".
std::wstring lastCall(const wchar_t* objectClass) {
    std::wstring found;
    for (const auto& e : sestandin::seJournalC::instance().entries()) {
        if (e.objectClass != objectClass) continue;
        found = e.member + L" " + sestandin::callKindName(e.kind) + L"(";
        for (size_t i = 0; i < e.args.size(); ++i) found += (i ? L", " : L"") + e.args[i].value;
        found += L")";
    }
    return found;
}

}  // namespace

TEST_F(CallByName, ReadsCallsAndWritesReachTheNamedMemberWithTheGivenArguments) {
    newPart();
    newPart();
    IDispatch* a = application();

    seCom::dispatchPtrT documents = seCom::byName::getObject(a, L"Documents");
    ASSERT_TRUE(documents);
    EXPECT_EQ(lastCall(L"Application"), L"Documents get()");
    EXPECT_EQ(seCom::byName::count(documents), 2);
    seCom::dispatchPtrT second = seCom::byName::item(documents, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(lastCall(L"Documents"), L"Item method(2)");
    EXPECT_EQ(sestandin::seJournalC::instance().entries().back().args.at(0).vt, VT_I4);

    _bstr_t name;
    ASSERT_TRUE(seCom::byName::getText(second, L"Name", name));
    EXPECT_FALSE(std::wstring(static_cast<const wchar_t*>(name)).empty());
    long type = 0;
    ASSERT_TRUE(seCom::byName::getLong(second, L"Type", type));
    EXPECT_EQ(type, 1);

    ASSERT_TRUE(seCom::byName::put(a, L"Visible", seCom::vbool(false)));
    EXPECT_EQ(lastCall(L"Application"), L"Visible put(false)");
    EXPECT_FALSE(seCom::byName::flag(a, L"Visible"));
    ASSERT_TRUE(seCom::byName::put(a, L"Visible", seCom::vbool(true)));
    EXPECT_TRUE(seCom::byName::flag(a, L"Visible"));

    EXPECT_TRUE(seCom::byName::call(a, L"DoIdle"));
    EXPECT_EQ(lastCall(L"Application"), L"DoIdle method()");

    // A name is found without regard to case, as the CAD system's are.
    EXPECT_EQ(seCom::byName::count(seCom::byName::getObject(a, L"documents")), 2);
}

TEST_F(CallByName, EveryFailureIsAnEmptyResultAndNothingRaises) {
    newPart();
    IDispatch* a = application();
    seCom::dispatchPtrT documents = seCom::byName::getObject(a, L"Documents");
    ASSERT_TRUE(documents);

    struct caseS {
        const char* what;
        std::function<void()> arrange;
        IDispatch* object;  // the object called; null for a null object
        const wchar_t* member;
    };
    auto nothing = [] {};
    auto failWith = [this](const wchar_t* member, HRESULT hr) {
        return [this, member, hr] { fail(L"", member, hr); };
    };
    const caseS cases[] = {
        {"a null object", nothing, nullptr, L"Count"},
        {"a name the object does not know", nothing, documents, L"NoSuchMember"},
        {"a failing member", failWith(L"Count", E_FAIL), documents, L"Count"},
        {"a member answering S_FALSE", failWith(L"Count", S_FALSE), documents, L"Count"},
        {"a member raising with a description", [this] { fail(L"", L"Count", E_INVALIDARG, -1, L"no count"); },
         documents, L"Count"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        seJournalC::instance().clearFailures();
        c.arrange();
        // Every kind of call of one member, off its declaration on purpose.
        seShapeProbeC probe;
        _variant_t out = seCom::i4(77);
        EXPECT_FALSE(seCom::byName::get(c.object, c.member, out));
        EXPECT_EQ(V_VT(&out), VT_I4) << "the result is left as it was";
        EXPECT_EQ(V_I4(&out), 77);
        EXPECT_FALSE(seCom::byName::call(c.object, c.member));
        EXPECT_FALSE(seCom::byName::put(c.object, c.member, seCom::i4(1)));
        EXPECT_FALSE(seCom::byName::getObject(c.object, c.member));
        EXPECT_FALSE(seCom::byName::callObject(c.object, c.member));
        long n = 5;
        EXPECT_FALSE(seCom::byName::getLong(c.object, c.member, n));
        EXPECT_EQ(n, 5);
        double d = 2.5;
        EXPECT_FALSE(seCom::byName::getDouble(c.object, c.member, d));
        EXPECT_EQ(d, 2.5);
        _bstr_t text(L"kept");
        EXPECT_FALSE(seCom::byName::getText(c.object, c.member, text));
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(text)), L"kept");
        EXPECT_FALSE(seCom::byName::flag(c.object, c.member));
        if (std::wstring(c.member) == L"Count") EXPECT_EQ(seCom::byName::count(c.object), 0);
        if (!c.object) EXPECT_FALSE(seCom::byName::item(c.object, 1));
        // The empty result makes the next call by id that needs it fail.
        EXPECT_THROW(seCom::get(seCom::byName::getObject(c.object, c.member), did::documents::Count), _com_error);
    }
}

TEST_F(CallByName, AResultThatDoesNotConvertIsAFailureButANonObjectWhereAnObjectIsWantedRaises) {
    newPart();
    IDispatch* a = application();
    _bstr_t text;
    // "Name" answers a text that is not a number.
    long n = 3;
    EXPECT_FALSE(seCom::byName::getLong(a, L"Name", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(seCom::byName::getText(a, L"Name", text));
    try {
        seCom::byName::getObject(a, L"Name");
        ADD_FAILURE() << "a text taken as an object";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    // An empty answer is no object and no failure of the conversion.
    sestandin::seFailureS empty;
    empty.member = L"ActiveDocument";
    empty.mode = sestandin::seFailureS::modeE::value;
    seJournalC::instance().addFailure(empty);
    EXPECT_FALSE(seCom::byName::getObject(a, L"ActiveDocument"));
}

TEST(CallByNameIdentity, SameObjectComparesTheObjectsIdentities) {
    struct objectC : IUnknown {
        objectC* identity = this;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
            *out = IsEqualIID(id, IID_IUnknown) ? static_cast<IUnknown*>(identity) : nullptr;
            return *out ? S_OK : E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
    };
    objectC one, other, facetOfOne;
    facetOfOne.identity = &one;
    EXPECT_TRUE(seCom::sameObject(&one, &one));
    EXPECT_TRUE(seCom::sameObject(&one, &facetOfOne));
    EXPECT_FALSE(seCom::sameObject(&one, &other));
    EXPECT_FALSE(seCom::sameObject(&one, nullptr));
    EXPECT_TRUE(seCom::sameObject(nullptr, nullptr));
}
