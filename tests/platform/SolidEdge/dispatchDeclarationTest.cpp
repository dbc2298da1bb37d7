// The stand-in's dispatcher checks every call of a member against the
// member's declaration, as a type library's dispatcher does: the kind of the
// call, the type of every argument passed by reference, the conversion of
// the ones passed by value, and what may be left out.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seModel.h"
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
    // Face and edge parameters with some of the six arguments left out.
    auto leftOut = [](std::vector<seVariantC> a, std::initializer_list<size_t> missing) {
        for (size_t i : missing) a[i] = setest::missing();
        return a;
    };
    auto firstOf = [](std::vector<seVariantC> a, size_t n) { return std::vector<seVariantC>(a.begin(), a.begin() + n); };
    // The 18 arguments of a swept protrusion, the fifth one given: a part
    // without profiles, so that a call the dispatcher lets through is
    // refused by the member itself (E_INVALIDARG).
    auto sweepArgs = [&](seVariantC fifth) -> std::vector<seVariantC> {
        seVariantC none;
        V_VT(none.get()) = VT_DISPATCH;
        V_DISPATCH(none.get()) = nullptr;
        std::vector<seVariantC> a = {seVariantC::ofLong(1), emptyArrayOf(VT_DISPATCH), emptyArrayOf(VT_I4),
                                     emptyArrayOf(VT_VARIANT), fifth};
        for (double v : {1.0, 44.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(none);
        for (double v : {44.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(none);
        for (double v : {50.0, 0.0, 50.0, 0.0}) a.push_back(v == 0.0 ? seVariantC::ofDouble(v) : seVariantC::ofLong(long(v)));
        a.push_back(setest::missing());
        a.push_back(setest::missing());
        return a;
    };
    auto asRow = [](const seCom::argsT& args) {
        std::vector<seVariantC> out;
        for (const auto& a : args) out.emplace_back(static_cast<const VARIANT&>(a));
        return out;
    };
    seCom::dispatchPtrT model = itemOf(models, 1);
    seCom::dispatchPtrT extrusions = seCom::getObject(model, did::model::ExtrudedProtrusions);
    seCom::dispatchPtrT revolutions = seCom::getObject(model, did::model::RevolvedProtrusions);
    seCom::dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
    ASSERT_TRUE(extrusions && revolutions && systems);
    const long systemsBefore = seCom::toLong(seCom::get(systems, did::coordinateSystems::Count));
    // An extrusion and a revolution of a profile of the part, each with an
    // object left out: the dispatcher refuses them before the profile is
    // looked at.
    seCom::dispatchPtrT profile = profileOn(part, 1);
    std::vector<seVariantC> extrusion = asRow(extrusionArgs(profile, 2, 5));
    extrusion[6] = setest::missing();
    std::vector<seVariantC> revolution = asRow(revolutionArgs(profile, nullptr, 1, 1.0));
    revolution[7] = setest::missing();
    // A coordinate system 1 along x of none: the base, a null object, the
    // key point 16384, x, y, z and the three turns.
    auto relativeSystem = [](seVariantC keyPoint, std::vector<seVariantC> turns) {
        seVariantC none;
        V_VT(none.get()) = VT_DISPATCH;
        V_DISPATCH(none.get()) = nullptr;
        std::vector<seVariantC> a = {none, none, keyPoint, seVariantC::ofDouble(1), seVariantC::ofLong(0),
                                     seVariantC::ofDouble(0)};
        a.insert(a.end(), turns.begin(), turns.end());
        return a;
    };
    const std::vector<seVariantC> noTurns = {setest::missing(), setest::missing(), setest::missing()};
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
        {"an empty VARIANT for the count converts to 0", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(seVariantC(), VT_I4), S_OK, UINT(-1), L""},
        {"a required count left out", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         paramAtPoint(setest::missing(), VT_I4), DISP_E_PARAMNOTOPTIONAL, 5, L"DISP_E_PARAMNOTOPTIONAL at argument 1"},
        {"a face's parameters asked with four arguments, the guesses and distances left out", face,
         did::face::GetParamAtPoint, DISPATCH_METHOD,
         leftOut(paramAtPoint(seVariantC::ofLong(1), VT_I4), {2, 3}), DISP_E_PARAMNOTOPTIONAL, 3,
         L"DISP_E_PARAMNOTOPTIONAL at argument 3"},
        {"a face's parameters asked with its first four arguments alone", face, did::face::GetParamAtPoint, DISPATCH_METHOD,
         firstOf(paramAtPoint(seVariantC::ofLong(1), VT_I4), 4), DISP_E_BADPARAMCOUNT, UINT(-1),
         L"DISP_E_BADPARAMCOUNT: argument 5 left off"},
        {"an edge's flags left out", edge, did::edge::GetParamAtPoint, DISPATCH_METHOD,
         leftOut(paramAtPoint(seVariantC::ofLong(1), VT_I4), {5}), DISP_E_PARAMNOTOPTIONAL, 0,
         L"DISP_E_PARAMNOTOPTIONAL at argument 6"},
        {"an empty VARIANT is the sweep's fifth argument given", models, did::partFeatures::AddSweptModel,
         DISPATCH_METHOD, sweepArgs(seVariantC()), E_INVALIDARG, UINT(-1), L""},
        {"the sweep's fifth argument left out", models, did::partFeatures::AddSweptModel, DISPATCH_METHOD,
         sweepArgs(setest::missing()), DISP_E_PARAMNOTOPTIONAL, 13, L"DISP_E_PARAMNOTOPTIONAL at argument 5"},
        // VariantChangeType makes no object of VT_EMPTY: a null object is
        // passed as one.
        {"an empty VARIANT for the sweep's first extent object", models, did::partFeatures::AddSweptModel,
         DISPATCH_METHOD,
         [&] {
             auto a = sweepArgs(seVariantC());
             a[8] = seVariantC();
             return a;
         }(),
         DISP_E_TYPEMISMATCH, 9, L"DISP_E_TYPEMISMATCH at argument 9: VT_EMPTY where VT_DISPATCH is declared"},
        {"the sweep's first extent object left out", models, did::partFeatures::AddSweptModel, DISPATCH_METHOD,
         leftOut(sweepArgs(seVariantC()), {8}), DISP_E_PARAMNOTOPTIONAL, 9, L"DISP_E_PARAMNOTOPTIONAL at argument 9"},
        {"an extrusion's first object left out", extrusions, did::features::AddExtruded, DISPATCH_METHOD, extrusion,
         DISP_E_PARAMNOTOPTIONAL, 28, L"DISP_E_PARAMNOTOPTIONAL at argument 7"},
        {"a revolution's first object left out", revolutions, did::features::AddRevolved, DISPATCH_METHOD, revolution,
         DISP_E_PARAMNOTOPTIONAL, 6, L"DISP_E_PARAMNOTOPTIONAL at argument 8"},
        {"a coordinate system of nine arguments, the turns left out", systems, did::coordinateSystems::Add,
         DISPATCH_METHOD, relativeSystem(seVariantC::ofLong(16384), noTurns), S_OK, UINT(-1), L""},
        {"a coordinate system without its base", systems, did::coordinateSystems::Add, DISPATCH_METHOD,
         leftOut(relativeSystem(seVariantC::ofLong(16384), noTurns), {0}), DISP_E_PARAMNOTOPTIONAL, 8,
         L"DISP_E_PARAMNOTOPTIONAL at argument 1"},
        {"a coordinate system's key point as a name", systems, did::coordinateSystems::Add, DISPATCH_METHOD,
         relativeSystem(seVariantC::ofString(L"origin"), noTurns), DISP_E_TYPEMISMATCH, 6,
         L"DISP_E_TYPEMISMATCH at argument 3: VT_BSTR where VT_I4 is declared"},
        {"a coordinate system of ten arguments", systems, did::coordinateSystems::Add, DISPATCH_METHOD,
         relativeSystem(seVariantC::ofLong(16384), {seVariantC::ofLong(0), seVariantC::ofLong(0), seVariantC::ofLong(0),
                                                    seVariantC::ofLong(0)}),
         DISP_E_BADPARAMCOUNT, UINT(-1), L"DISP_E_BADPARAMCOUNT: 10 arguments where 9 are declared"},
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
    // The refused calls changed nothing: one coordinate system was added,
    // and the Long flags a declared call wrote are one per point.
    EXPECT_EQ(seCom::toLong(seCom::get(systems, did::coordinateSystems::Count)), systemsBefore + 1);
    ASSERT_NE(flags.array, nullptr);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(flags.array, &vt);
    EXPECT_EQ(vt, VT_I4);
}

TEST_F(DispatchDeclaration, TheCameraIsSetByValueFromALongAndSixteenDoubles) {
    seCom::dispatchPtrT part = newPart();
    if (!app->documents()->at(0)->window()) GTEST_SKIP() << "the stand-in has no windows here";
    seCom::dispatchPtrT view =
        seCom::getObject(itemOf(seCom::getObject(part, did::document::DocumentWindows), 1), did::window::View);
    ASSERT_TRUE(view);
    auto camera = [](seVariantC first, size_t doubles) {
        std::vector<seVariantC> a = {first};
        for (size_t i = 0; i < doubles; ++i) a.push_back(seVariantC::ofDouble(double(i)));
        return a;
    };
    long flags = 3;
    seVariantC flagsRef;
    V_VT(flagsRef.get()) = VT_I4 | VT_BYREF;
    V_I4REF(flagsRef.get()) = &flags;
    struct rowS {
        const char* title;
        std::vector<seVariantC> args;
        HRESULT expected;
        const wchar_t* offText;  // the start of what the journal notes, "" when it fits
    };
    const rowS rows[] = {
        {"a Long and sixteen doubles", camera(seVariantC::ofLong(1), 16), S_OK, L""},
        {"the Long by reference is followed", camera(flagsRef, 16), S_OK, L""},
        {"a double given as text is converted", [&] {
             auto a = camera(seVariantC::ofLong(1), 16);
             a[5] = seVariantC::ofString(L"2.5");
             return a;
         }(), S_OK, L""},
        {"fifteen doubles", camera(seVariantC::ofLong(1), 15), DISP_E_BADPARAMCOUNT,
         L"DISP_E_BADPARAMCOUNT: argument 17 left off"},
        {"the Long left out", camera(setest::missing(), 16), DISP_E_PARAMNOTOPTIONAL,
         L"DISP_E_PARAMNOTOPTIONAL at argument 1"},
        {"a double that is no number", [&] {
             auto a = camera(seVariantC::ofLong(1), 16);
             a[5] = seVariantC::ofString(L"far");
             return a;
         }(), DISP_E_TYPEMISMATCH, L"DISP_E_TYPEMISMATCH at argument 6: VT_BSTR where VT_R8 is declared"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        sestandin::seShapeProbeC probe;
        UINT argError = 0;
        EXPECT_EQ(invokeWith(view, did::view::SetCamera, DISPATCH_METHOD, row.args, argError), row.expected);
        std::wstring off = lastOff();
        if (*row.offText) EXPECT_EQ(off.substr(0, wcslen(row.offText)), row.offText) << testsupport::narrow(off);
        else EXPECT_EQ(off, L"") << testsupport::narrow(off);
    }
    // The last camera set is the one of text 2.5: the refused calls set none.
    const sestandin::seCameraS& set =
        static_cast<sestandin::seViewC*>(sestandin::seObjectC::fromUnknown(view))->state.camera;
    EXPECT_EQ(set.c, 1);
    EXPECT_EQ(set.d[4], 2.5);
    EXPECT_EQ(set.d[5], 5.0);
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
