// The stand-in's dispatcher checks every call of a member against the
// member's declaration, as a type library's dispatcher does: the kind of the
// call, the type of every argument passed by reference, the conversion of
// the ones passed by value, and what may be left out.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

// A SAFEARRAY variable an argument refers to; destroyed with the holder.
struct arrayVarS {
    SAFEARRAY* array = nullptr;
    ~arrayVarS() {
        if (array) SafeArrayDestroy(array);
    }
};

seVariantC arrayRefOf(arrayVarS& var, VARTYPE element) {
    seVariantC v;
    V_VT(v.get()) = VARTYPE(VT_ARRAY | element | VT_BYREF);
    V_ARRAYREF(v.get()) = &var.array;
    return v;
}

seVariantC emptyArrayOf(VARTYPE element) {
    seVariantC v;
    V_VT(v.get()) = VARTYPE(VT_ARRAY | element);
    V_ARRAY(v.get()) = SafeArrayCreateVector(element, 0, 0);
    return v;
}

// Invoke with the arguments in declaration order; the failing argument's
// position in DISPPARAMS goes into argError.
HRESULT invokeWith(IDispatch* object, DISPID id, WORD flags, std::vector<seVariantC> args, UINT& argError) {
    std::vector<VARIANT> reversed;
    for (size_t i = args.size(); i-- > 0;) reversed.push_back(args[i].ref());
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    seVariantC result;
    argError = UINT(-1);
    return object->Invoke(id, IID_NULL, 0, flags, &params, result.get(), nullptr, &argError);
}

class DispatchDeclaration : public toolsFixtureC {
protected:
    // What the journal says is off the last call's declaration.
    std::wstring lastOff() {
        auto entries = seJournalC::instance().entries();
        return entries.empty() ? L"(no call)" : entries.back().offDeclaration;
    }
};

TEST_F(DispatchDeclaration, CallsOffTheDeclarationAreRefusedWithTheErrorOfATypeLibrary) {
    seCom::dispatchPtrT part = plate(false);
    seCom::dispatchPtrT faces = bodyFaces(part, 1);
    seCom::dispatchPtrT face = itemOf(faces, 1);
    seCom::dispatchPtrT edge = itemOf(bodyList(part, "Edges", 1), 1);
    seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
    ASSERT_TRUE(face && edge && models);

    // Face 1 of the plate holds (0, 0, 0); so does edge 1.
    arrayVarS points, guesses, deviations, params, flags;
    points.array = SafeArrayCreateVector(VT_R8, 0, 3);
    double zero = 0;
    for (long i = 0; i < 3; ++i) SafeArrayPutElement(points.array, &i, &zero);
    auto paramAtPoint = [&](seVariantC count, VARTYPE flagType) -> std::vector<seVariantC> {
        return {count, arrayRefOf(points, VT_R8), arrayRefOf(guesses, VT_R8), arrayRefOf(deviations, VT_R8),
                arrayRefOf(params, VT_R8), arrayRefOf(flags, flagType)};
    };
    // The 18 arguments of a swept protrusion, the fifth one given: a part
    // without profiles, so that a call the dispatcher lets through is
    // refused by the member itself (E_INVALIDARG).
    auto sweepArgs = [&](seVariantC fifth) -> std::vector<seVariantC> {
        std::vector<seVariantC> a = {seVariantC::ofLong(1), emptyArrayOf(VT_DISPATCH), emptyArrayOf(VT_I4),
                                     emptyArrayOf(VT_VARIANT), fifth};
        for (double v : {1.0, 44.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(setest::missing());
        for (double v : {44.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(setest::missing());
        for (double v : {50.0, 0.0, 50.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(setest::missing());
        a.push_back(setest::missing());
        return a;
    };
    const WORD methodOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

    struct rowS {
        const char* title;
        IDispatch* object;
        DISPID id;
        WORD flags;
        std::vector<seVariantC> args;
        HRESULT expected;
        UINT argError;            // its position in DISPPARAMS when refused
        const wchar_t* offText;   // the start of what the journal notes, "" when it fits
    };
    const rowS rows[] = {
        {"a collection's Item read as a property", faces, did::topologyCollection::Item, DISPATCH_PROPERTYGET,
         {seVariantC::ofLong(1)}, DISP_E_MEMBERNOTFOUND, UINT(-1), L"DISP_E_MEMBERNOTFOUND: get of a method"},
        {"Item called as Automation clients call it", faces, did::topologyCollection::Item, methodOrGet,
         {seVariantC::ofLong(1)}, S_OK, UINT(-1), L""},
        {"a face's flags as a Double array", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(seVariantC::ofLong(1), VT_R8), DISP_E_TYPEMISMATCH, 0,
         L"DISP_E_TYPEMISMATCH at argument 6: VT_ARRAY|VT_R8|VT_BYREF where VT_ARRAY|VT_I4|VT_BYREF is declared"},
        {"an edge's flags as a Double array", edge, did::edge::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(seVariantC::ofLong(1), VT_R8), DISP_E_TYPEMISMATCH, 0, L"DISP_E_TYPEMISMATCH at argument 6"},
        {"a face's flags as the Long array it declares", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(seVariantC::ofLong(1), VT_I4), S_OK, UINT(-1), L""},
        {"the count by value as text is converted", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(seVariantC::ofString(L"1"), VT_I4), S_OK, UINT(-1), L""},
        {"a required count left out", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(setest::missing(), VT_I4), DISP_E_PARAMNOTOPTIONAL, 5, L"DISP_E_PARAMNOTOPTIONAL at argument 1"},
        {"an empty variant where the sweep needs an array", models, did::partFeatures::AddSweptModel, DISPATCH_METHOD,
         sweepArgs(seVariantC()), DISP_E_TYPEMISMATCH, 13,
         L"DISP_E_TYPEMISMATCH at argument 5: VT_EMPTY where an array is declared"},
        {"the sweep's fifth argument left out reaches the member", models, did::partFeatures::AddSweptModel,
         DISPATCH_METHOD, sweepArgs(setest::missing()), E_INVALIDARG, UINT(-1), L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        // Calls made off the declaration on purpose stay out of the test
        // run's shapes.
        sestandin::seShapeProbeC probe;
        UINT argError = 0;
        EXPECT_EQ(invokeWith(row.object, row.id, row.flags, row.args, argError), row.expected);
        if (FAILED(row.expected) && row.argError != UINT(-1)) EXPECT_EQ(argError, row.argError);
        std::wstring off = lastOff();
        if (*row.offText) EXPECT_EQ(off.substr(0, wcslen(row.offText)), row.offText) << testsupport::narrow(off);
        else EXPECT_EQ(off, L"") << testsupport::narrow(off);
    }
    // The refused calls changed nothing: the Long flags a declared call
    // wrote are one per point.
    ASSERT_NE(flags.array, nullptr);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(flags.array, &vt);
    EXPECT_EQ(vt, VT_I4);
}

// A declaration resting on what the add-in passes alone says so in its
// text and declares the same parameters as one seen published.
TEST_F(DispatchDeclaration, TheDeclarationTextSaysWhichDeclarationsNoPublishedOneConfirms) {
    const sestandin::seDeclS seen = sestandin::declare(L"i4, &r8[], r8?");
    const sestandin::seDeclS unseen = sestandin::declare(L"unconfirmed: i4, &r8[], r8?");
    EXPECT_TRUE(seen.confirmed);
    EXPECT_FALSE(unseen.confirmed);
    ASSERT_EQ(unseen.params.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(unseen.params[i].vt, seen.params[i].vt) << i;
        EXPECT_EQ(unseen.params[i].optional, seen.params[i].optional) << i;
    }
    const sestandin::seDeclS none = sestandin::declare(L"unconfirmed:");
    EXPECT_TRUE(none.declared);
    EXPECT_FALSE(none.confirmed);
    EXPECT_TRUE(none.params.empty());
    const sestandin::seDeclS put = sestandin::declare(L"unconfirmed: = bool");
    EXPECT_FALSE(put.confirmed);
    EXPECT_TRUE(put.valueDeclared);
    EXPECT_EQ(put.value.vt, VT_BOOL);

    // A face's parameters are published; a body's faces along a ray are not.
    seCom::dispatchPtrT part = plate(false);
    seCom::dispatchPtrT face = itemOf(bodyFaces(part, 1), 1);
    seCom::dispatchPtrT body = seCom::getObject(itemOf(seCom::getObject(part, did::partDocument::Models), 1), did::model::Body);
    ASSERT_TRUE(face && body);
    auto declOf = [](IDispatch* object, DISPID id) -> const sestandin::seDeclS& {
        return sestandin::seObjectC::fromUnknown(object)->classInfo().byId(id)->decl;
    };
    EXPECT_TRUE(declOf(face, did::face::GetParamAtPoint).confirmed);
    EXPECT_FALSE(declOf(body, did::body::FacesAlongRay).confirmed);
    EXPECT_TRUE(declOf(body, did::body::FacesAlongRay).declared);
}

// An object of the test's own whose one member declares nothing (every
// member the product calls has a declaration).
class undeclaredNameC final : public sestandin::seObjectC {
public:
    undeclaredNameC() : seObjectC(classInfoOf()) {}
    static const sestandin::seClassS& classInfoOf() {
        static const sestandin::seClassS cls{L"UndeclaredName", GUID_NULL, {}, {
            {L"Name", 1, sestandin::seGet, [](sestandin::seObjectC&, sestandin::seCallC& c) -> HRESULT {
                 c.returnString(L"plain");
                 return S_OK;
             }},
        }};
        return cls;
    }
};

TEST_F(DispatchDeclaration, AReferenceToAMemberThatDeclaresNoArgumentIsNotedAndTheCallRuns) {
    seCom::dispatchPtrT part = plate(false);
    double value = 7;
    seVariantC byRef;
    V_VT(byRef.get()) = VT_R8 | VT_BYREF;
    V_R8REF(byRef.get()) = &value;
    sestandin::seShapeProbeC probe;
    UINT argError = 0;
    // Models.Item takes its index by value: a reference is followed.
    seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
    value = 1;
    EXPECT_EQ(invokeWith(models, did::models::Item, DISPATCH_METHOD, {byRef}, argError), S_OK);
    EXPECT_EQ(lastOff(), L"");
    // A name that declares nothing: the same reference there is noted.
    auto undeclared = sestandin::seComPtrT<undeclaredNameC>::adopt(new undeclaredNameC());
    EXPECT_EQ(invokeWith(undeclared->dispatch(), 1, DISPATCH_PROPERTYGET, {byRef}, argError), S_OK);
    EXPECT_EQ(lastOff(), L"by reference to a member that declares no argument");
}

}  // namespace
