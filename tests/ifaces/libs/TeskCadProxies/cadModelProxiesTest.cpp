// The CAD object root, geometries, vertices, model definitions and model
// representations: the central converter over script objects, the default
// text, the failure shapes of the wrappers, the operations sent to the
// catalog's objects and the entries through which scripts reach native
// ones.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "engineCalls.h"
#include "mzComEngine.h"
#include "modelObjects.h"
#include "standin/variantStandIn.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// Yields the class name a proxy reports, or "null" for no proxy, so EXPECT_STREQ can check a
// missing result like any other class.
const char* classOf(proxyObjectC* object) { return object ? object->getClassInfo().className : "null"; }

// "<message>/<code>/<category>" of the cadExceptionC the call throws.
std::string cadFailureOf(const std::function<void()>& call) {
    // Only cadExceptionC is caught; any other exception escapes and fails the test. A call that
    // returns normally yields "no exception", which no expectation below accepts.
    try {
        call();
    } catch (const cadExceptionC& e) {
        return e.message().toStdString() + "/" + std::to_string(e.code()) + "/" + e.source().toStdString();
    }
    return "no exception";
}

// The list a script call answered, each element as kindOf writes it.
linesT listKinds(const byNameS& answered) {
    mzComVariantArrayC list;
    // getArray answers nonzero when the result holds no list. The single line then names what it
    // did hold, so a mismatch reads plainly in the failure.
    if (answered.result.getArray(&list) != 0) return {"no list: " + kindOf(answered.result)};
    return kindsOf(list);
}

// A native object of the root class that records what reaches it.
class nativeRecordingObjectC : public nativeObjectT<cadObjectC>, public recorderS {
public:
    // Both AddAttribute overloads hand this back; the test sets it, and it is null by default.
    ProxyPtrT<cadAttributeC> added;  // what AddAttribute answers
    // Logs the flags as they arrived after conversion, so a true sent by name shows as 1 and a
    // false as 0.
    mzComVariantArrayC GetAttributesFilteredByFlags(int a, int b, int c) override {
        note("Filtered(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
        return {};
    }
    // The Add5 and Add4 tags tell which overload a by-name call with five or four arguments
    // reached.
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int, int, mzComVariantC, mzIDispatchC) override {
        note("Add5(" + name.toStdString() + ")");
        return added;
    }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC name, int, int, mzComVariantC) override {
        note("Add4(" + name.toStdString() + ")");
        return added;
    }
};

// A native object outside the object model whose own table answers
// "GetObjectType" with "cadAttributeC".
class typedNativeC : public familyInterfaceT<typedNativeC, proxyObjectC> {
public:
    // Its record, with one method entry, is built by classInfo below. The Registration test shows
    // it is not found in the factory until a registrar for the class exists.
    static const proxyClassInfoS& classInfo();
    mzComStringC GetObjectType() { return mzComStringC("cadAttributeC"); }
    int asked = 0;
};

// Stub in the shape the method tables use. It always fills types with the signature, a string
// result. Only with a target does it count the question and store the answer in result.
void typedStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<mzComStringC>();
    // A null target is the signature-only query, so nothing is counted or answered.
    if (!target) return;
    auto* self = static_cast<typedNativeC*>(static_cast<proxyObjectC*>(target));
    ++self->asked;
    result.value = self->GetObjectType();
}

const proxyClassInfoS& typedNativeC::classInfo() {
    // The one entry holds the name, the call kind, no arguments and the stub; familyTableEnd
    // closes the table so a walk over it stops.
    static const proxyMethodEntryS methods[] = {{"GetObjectType", proxyKindCall, 0, &typedStub}, familyTableEnd};
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("typedNativeC", methods);
    return info;
}

class nativeGeometryC : public nativeObjectT<cadGeometryC> {
public:
    int GetGeometryType() override { return 0; }
    ProxyPtrT<cadObjectC> GetOwner() override { return {}; }
    proxyListT<cadGeometryItemC> GetItems() override { return {}; }
    proxyListT<cadVertexC> GetVertices() override { return {}; }
    proxyListT<cadEdgeC> GetEdges() override { return {}; }
    // Four faces, the second none.
    proxyListT<cadFaceC> GetFaces() override {
        proxyListT<cadFaceC> list;
        // Index 1 gets a null proxy, and the other three wrap an empty answering script, so the
        // second of the four faces is none.
        for (int i = 0; i < 4; ++i)
            list.pushBack(i == 1 ? ProxyPtrT<cadFaceC>()
                                 : proxyFromDispatch<cadFaceC>(mzIDispatchC(answersScript({}))));
        return list;
    }
};

class nativeModelDefinitionC : public nativeObjectT<cadModelDefinitionC>, public recorderS {
public:
    bool IsRootModel() override { return true; }
    bool IsEmbedded() override { return false; }
    ProxyPtrT<cadDocumentC> GetDocument() override { return {}; }
    int GetModelType() override { return 1; }
    mzComStringC GetDefaultRepresentationName() override { return mzComStringC("Default"); }
    ProxyPtrT<cadModelRepresentationC> GetDefaultRepresentation() override { return {}; }
    ProxyPtrT<cadModelRepresentationC> GetRepresentationByName(mzComStringC) override { return {}; }
    mzComVariantArrayC GetRepresentations() override { return {}; }
    mzComVariantArrayC GetRepresentationsFiltered(mzComStringC a, mzComStringC b, mzComStringC c, int d,
                                                  int e) override {
        note("Filtered(" + a.toStdString() + "," + b.toStdString() + "," + c.toStdString() + "," +
             std::to_string(d) + "," + std::to_string(e) + ")");
        return {};
    }
    ProxyPtrT<cadModelRepresentationC> AddFamilyTableRepresentation(mzComStringC name,
                                                                    proxyListT<cadAttributeC> attributes,
                                                                    mzIDispatchC object) override {
        std::string line = "Add(" + name.toStdString();
        // One tag per element, so the log shows whether a null attribute kept its place in the
        // list.
        for (uint64_t i = 0; i < attributes.size(); ++i) line += attributes[i] ? ",attribute" : ",null";
        note(line + (object ? ",object)" : ",null)"));
        return {};
    }
};

class nativeRepresentationC : public nativeObjectT<cadModelRepresentationC>, public recorderS {
public:
    ProxyPtrT<cadModelDefinitionC> GetOwner() override { return {}; }
    mzComVariantArrayC GetFeatures() override { return {}; }
    ProxyPtrT<cadObjectC> GetFeatureByName(mzComStringC) override { return {}; }
    mzComVariantArrayC GetComponents() override { return {}; }
    mzComVariantArrayC SearchComponents(ProxyPtrT<cadSelectionC> selection,
                                        ProxyPtrT<cadModelRepresentationC> representation, int mode,
                                        mzIDispatchC object) override {
        // Logs the class of each proxy (or null), the mode as received and whether an object came.
        note(std::string("Search(") + classOf(selection.get()) + "," + classOf(representation.get()) + "," +
             std::to_string(mode) + "," + (object ? "object" : "null") + ")");
        // Keeps the selection's dispatch so the test can check it is the very script object the
        // caller passed.
        selectionDispatch = selection ? selection->GetDispatch() : mzIDispatchC();
        return {};
    }
    mzComStringC GetFamilyTableMemberName() override { return {}; }
    mzComStringC GetLevelOfDetailName() override { return {}; }
    mzComStringC GetViewName() override { return {}; }
    int GetRepresentationType() override { return 0; }
    bool IsGroupExisting(mzComStringC) override { return false; }
    int CreateGroup(mzComStringC, mzComVariantArrayC) override { return 0; }
    int DestroyGroup(mzComStringC) override { return 0; }
    bool CanExportToFormat(mzComStringC) override { return false; }
    int ExportToFile(mzComStringC, mzComStringC, mzIDispatchC) override { return 0; }
    int ExportToFiles(mzComVariantArrayC, mzComVariantArrayC, mzComVariantArrayC) override { return 0; }
    int Regenerate() override { return 0; }
    ProxyPtrT<cadCsysFeatureDefinitionC> CreateAbsoluteCsys(mzComStringC, const matrixC4x4<double>&) override {
        return {};
    }
    ProxyPtrT<cadObjectC> CreateAbsolutePlane(mzComStringC text, const matrixC4x4<double>& m) override {
        char line[120];
        // Only the first and last of the sixteen entries are logged; an empty matrix argument
        // gives Plane(P,0,0) in the test below.
        std::snprintf(line, sizeof line, "Plane(%s,%g,%g)", text.toStdString().c_str(), m.m[0], m.m[15]);
        note(line);
        return {};
    }
    ProxyPtrT<cadObjectC> CreateAbsoluteAxis(mzComStringC, const vectorC3d<double>&,
                                             const vectorC3d<double>&) override {
        return {};
    }
    ProxyPtrT<cadObjectC> CreateCsysOffsetPlane(mzComStringC text, ProxyPtrT<cadCsysFeatureDefinitionC> csys,
                                                int mode, double offset) override {
        char line[120];
        // The mode is logged as the int it became, so 7.8 sent by name appears as 7.
        std::snprintf(line, sizeof line, "Offset(%s,%s,%d,%g)", text.toStdString().c_str(), classOf(csys.get()),
                      mode, offset);
        note(line);
        return {};
    }
    proxyListT<cadObjectC> CreateCsysOffsetMetaFeatures(ProxyPtrT<cadCsysFeatureDefinitionC>, mzComVariantC) override {
        return {};
    }
    proxyListT<cadObjectC> CreateImportFeature(mzComStringC, mzComStringC, mzComStringC,
                                               const matrixC4x4<double>&) override {
        return {};
    }
    ProxyPtrT<cadModelRepresentationGeometryC> GetGeometry() override { return {}; }

    // Set by SearchComponents; empty until the first search.
    mzIDispatchC selectionDispatch;
};

// A script feature definition of the coordinate-system kind.
mzComPtrT<mzIDispatch> csysScript() {
    // Answers both the object type of a feature definition and the feature type of a coordinate
    // system, the two answers a cadCsysFeatureDefinitionC conversion needs.
    return answersScript({L"GetObjectType = \"cadFeatureDefinitionC\"", L"GetFeatureType = \"cadCsysFeatureDefinitionC\""});
}

// ---------------------------------------------------------------------------
// The central converter and the default text

TEST(CentralConverter, TheObjectTypePicksTheConverterAndTheStrictOnesAskAgain) {
    // A script that answers cadObjectC becomes a plain object wrapper.
    mzComPtrT<mzIDispatch> plain = answersScript({L"GetObjectType = \"cadObjectC\""});
    ProxyPtrT<cadObjectC> object = proxyFromVariant<cadObjectC>(mzComVariantC(plain));
    ASSERT_STREQ(classOf(object.get()), "cadObjectC");
    EXPECT_EQ(object->GetObjectType().toStdString(), "cadObjectC");
    // Only one GetObjectType is logged, although the type was needed for conversion and then asked
    // by the test. The wrapper's own GetObjectType answered without asking the script again.
    EXPECT_EQ(askedOf(plain), (linesT{"GetObjectType/1()"}));

    struct caseS {
        const wchar_t* type;
        const wchar_t* more;
        const char* made;
        linesT asked;
    };
    // Each case holds the type answered, one more answer, the class expected and the questions
    // expected. Model definitions and representations ask GetObjectType twice, while geometries
    // and geometry items ask their kind next. A geometry item kind that matches no class, such as
    // CadVertexC with its other case, gives null instead of an error.
    const caseS cases[] = {
        {L"cadModelDefinitionC", L"X = 0", "cadModelDefinitionC", {"GetObjectType/1()", "GetObjectType/1()"}},
        {L"cadModelRepresentationC", L"X = 0", "cadModelRepresentationC",
         {"GetObjectType/1()", "GetObjectType/1()"}},
        {L"cadGeometryC", L"GetGeometryType = 1", "cadModelRepresentationGeometryC",
         {"GetObjectType/1()", "GetGeometryType/1()"}},
        {L"cadGeometryItemC", L"GetGeometryItemType = \"cadVertexC\"", "cadVertexC",
         {"GetObjectType/1()", "GetGeometryItemType/1()"}},
        {L"cadGeometryItemC", L"GetGeometryItemType = \"CadVertexC\"", "null",
         {"GetObjectType/1()", "GetGeometryItemType/1()"}},
    };
    // Each object lives to the end: a new one never takes the address, and
    // so the log lines, of one before it.
    std::vector<mzComPtrT<mzIDispatch>> alive;
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.type) + " " + testsupport::narrow(c.more));
        mzComPtrT<mzIDispatch> script =
            answersScript({(std::wstring(L"GetObjectType = \"") + c.type + L"\"").c_str(), c.more});
        alive.push_back(script);
        EXPECT_STREQ(classOf(proxyFromVariant<cadObjectC>(mzComVariantC(script)).get()), c.made);
        EXPECT_EQ(askedOf(script), c.asked);
    }
    // Names that differ in case or lack a part match no class. Conversion then throws
    // cadExceptionC with message Unknown Dispatch Type, code -1 and source Proxies.
    for (const wchar_t* type : {L"CadObjectC", L"cadObject", L"cadDocument", L""}) {
        SCOPED_TRACE(testsupport::narrow(type));
        mzComPtrT<mzIDispatch> script = answersScript({(std::wstring(L"GetObjectType = \"") + type + L"\"").c_str()});
        EXPECT_EQ(cadFailureOf([&] { proxyFromVariant<cadObjectC>(mzComVariantC(script)); }),
                  "Unknown Dispatch Type/-1/Proxies");
    }
    {
        // While failing is alive, GetObjectType fails without an error text, and the converter
        // treats that as an unknown type. The block ends it before the later conversions.
        silentFailureS failing("GetObjectType");
        EXPECT_EQ(cadFailureOf([&] { proxyFromVariant<cadObjectC>(mzComVariantC(answersScript({}))); }),
                  "Unknown Dispatch Type/-1/Proxies");
    }
    // An empty variant converts to a null proxy without an exception.
    EXPECT_FALSE(proxyFromVariant<cadObjectC>(mzComVariantC()));

    // Native objects: one of the model is itself; one of another class is
    // asked by name like a script.
    auto* representation = new nativeRepresentationC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(representation);
    // A native object of the model is returned as itself, the same pointer, without a wrapper.
    EXPECT_EQ(proxyFromDispatch<cadObjectC>(mzIDispatchC(held)).get(), static_cast<cadObjectC*>(representation));
    auto* typed = new typedNativeC;
    mzComPtrT<mzIDispatch> heldTyped = holdAsDispatch(typed);
    // A native object of another class is asked its type by name through its own table, like a
    // script, and is wrapped as the attribute class it names.
    ProxyPtrT<cadObjectC> attribute = proxyFromDispatch<cadObjectC>(mzIDispatchC(heldTyped));
    EXPECT_STREQ(classOf(attribute.get()), "cadAttributeC");
    // asked is 2: the type was asked twice, as the strict converters above do for scripts.
    EXPECT_EQ(typed->asked, 2);

    // Every conversion makes a new wrapper.
    mzComPtrT<mzIDispatch> twice = answersScript({L"GetObjectType = \"cadModelRepresentationC\""});
    // Two conversions of the same script give two different wrappers.
    EXPECT_NE(proxyFromVariant<cadObjectC>(mzComVariantC(twice)).get(),
              proxyFromVariant<cadObjectC>(mzComVariantC(twice)).get());
}

TEST(CentralConverter, TheDefaultTextAsksOnlyWhatTheLevelsForward) {
    mzComPtrT<mzIDispatch> plain = answersScript(
        {L"GetObjectType = \"cadObjectC\"", L"IsValid = False", L"GetName = \"Bracket 2\""});
    ProxyPtrT<cadObjectC> object = proxyFromVariant<cadObjectC>(mzComVariantC(plain));
    ASSERT_TRUE(object);
    // The text is the class name, then IsValid as 0 or 1, then the name; the script's False became
    // 0.
    EXPECT_EQ(object->ToString().toStdString(), "cadObjectC{ Valid: 0, Name: Bracket 2 }");
    // The first GetObjectType is the conversion's. The text asked GetName and then IsValid, but
    // not the type again.
    EXPECT_EQ(askedOf(plain), (linesT{"GetObjectType/1()", "GetName/1()", "IsValid/1()"}));

    mzComPtrT<mzIDispatch> point =
        answersScript({L"GetObjectType = \"cadVertexC\"", L"IsValid = True", L"GetName = \"P7\"", L"GetX = 1.25",
                       L"GetY = \"abc\""});
    ProxyPtrT<cadVertexC> vertex = proxyFromVariant<cadVertexC>(mzComVariantC(point));
    ASSERT_TRUE(vertex);
    EXPECT_EQ(vertex->ToString().toStdString(), "cadVertexC{ Valid: 1, Name: P7 }");
    // Converting to cadVertexC asked nothing, since the log starts with GetName. The vertex text
    // asked the type after the name and validity.
    EXPECT_EQ(askedOf(point), (linesT{"GetName/1()", "IsValid/1()", "GetObjectType/1()"}));
    // A numeric answer converts to double. The text "abc" for GetY cannot, so the wrapper throws
    // with source Typeconversion.
    EXPECT_EQ(vertex->GetX(), 1.25);
    exceptionTextS conversion = thrownBy([&] { vertex->GetY(); });
    EXPECT_EQ(conversion.description, "Error convert return value in method 'GetY'");
    EXPECT_EQ(conversion.source, "Typeconversion");

    // The model definition answers its type itself.
    ProxyPtrT<cadModelDefinitionC> definition = proxyFromVariant<cadModelDefinitionC>(mzComVariantC(
        answersScript({L"GetObjectType = \"cadModelDefinitionC\"", L"IsValid = 1", L"GetName = \"M\""})));
    EXPECT_EQ(definition->ToString().toStdString(), "cadModelDefinitionC{ Valid: 1, Name: M }");
}

TEST(WrapperFailures, ASilentFailureARaisedErrorAndAnAnswerThatDoesNotConvert) {
    // GetVertices answers text where a list is wanted, and GetOwner raises a script error with its
    // own message.
    mzComPtrT<mzIDispatch> script = answersScript(
        {L"GetObjectType = \"cadGeometryC\"", L"GetGeometryType = 7", L"GetVertices = \"text\"",
         L"Function GetOwner()\n    Err.Raise 5, \"catalog\", \"the owner is gone\""});
    ProxyPtrT<cadGeometryC> geometry = proxyFromVariant<cadGeometryC>(mzComVariantC(script));
    ASSERT_TRUE(geometry);
    {
        silentFailureS failing("GetName");
        // A silent failure of GetName surfaces as the execution failure text 1/Scripting/DSP
        // Exception.
        EXPECT_EQ(executeFailureOf([&] { geometry->GetName(); }), "1/Scripting/DSP Exception");
    }
    // A raised script error keeps its message inside the thrown description.
    EXPECT_NE(thrownBy([&] { geometry->GetOwner(); }).description.find("the owner is gone"), std::string::npos);
    exceptionTextS conversion = thrownBy([&] { geometry->GetVertices(); });
    EXPECT_EQ(conversion.description, "Error convert return value in method 'GetVertices'");
    EXPECT_EQ(conversion.source, "Typeconversion");
}

// ---------------------------------------------------------------------------
// Scripts calling native objects by name

class nativeAttributeC : public nativeObjectT<cadAttributeC> {
public:
    int GetAttributeClass() override { return 0; }
    int GetAttributeType() override { return 0; }
    bool IsReadOnly() override { return false; }
    mzComVariantC GetValue() override { return {}; }
    int SetValue(mzComVariantC) override { return 0; }
};

TEST(RootByName, OverloadsByCountStrictThenConvertingAndResultsAsDispatches) {
    auto* native = new nativeRecordingObjectC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    auto* attribute = new nativeAttributeC;
    mzComPtrT<mzIDispatch> heldAttribute = holdAsDispatch(attribute);
    // The attribute is held by the test and handed back by both AddAttribute overloads.
    native->added = ProxyPtrT<cadAttributeC>(attribute);

    const mzComVariantC n("n"), one(1), two(2), value(2.5);
    // Four arguments pick the four-parameter overload. Its proxy result reaches the script as the
    // same dispatch object the test holds.
    byNameS four = callByName(held.get(), "AddAttribute", listOf({n, one, two, value}));
    ASSERT_EQ(four.rc, 0u) << four.description();
    EXPECT_EQ(identityOf(four.result), identityOf(heldAttribute.get()));
    // Five arguments pick the five-parameter overload, even with the name in lower case and an
    // empty last argument.
    byNameS five = callByName(held.get(), "addattribute", listOf({n, one, two, value, mzComVariantC()}));
    ASSERT_EQ(five.rc, 0u) << five.description();
    // Two or seven arguments match no overload and fail.
    EXPECT_NE(callByName(held.get(), "AddAttribute", listOf({n, one})).rc, 0u);
    EXPECT_NE(callByName(held.get(), "AddAttribute", listOf({n, one, two, value, value, value, value})).rc, 0u);
    // The variant service converts bools, but no text, to numbers: a bool
    // is refused by the strict pass and converted by the second.
    byNameS filtered = callByName(held.get(), "GetAttributesFilteredByFlags",
                                  listOf({mzComVariantC(true), mzComVariantC(4), mzComVariantC(false)}));
    ASSERT_EQ(filtered.rc, 0u) << filtered.description();
    // Text "3" is refused by both passes, so this call never reaches the native, as the log shows.
    EXPECT_NE(callByName(held.get(), "GetAttributesFilteredByFlags", listOf({mzComVariantC("3"), one, two})).rc, 0u);
    EXPECT_EQ(native->calls, (linesT{"Add4(n)", "Add5(n)", "Filtered(1,4,0)"}));

    // A null result reaches the script as the empty value.
    native->added = ProxyPtrT<cadAttributeC>();
    EXPECT_EQ(kindOf(callByName(held.get(), "AddAttribute", listOf({n, one, two, value})).result), "empty");

    // Without an object a stub only hands back its signature, result first.
    const proxyMethodEntryS* entry = cadObjectC::classInfo().methods;
    while (entry->name && !(std::string(entry->name) == "AddAttribute" && entry->argc == 5)) ++entry;
    ASSERT_NE(entry->name, nullptr);
    proxyAutoParaListC none;
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    // A null target asks only for the signature: nothing runs and result stays empty.
    entry->stub(nullptr, none, result, types, false);
    ASSERT_NE(types, nullptr);
    // types[0] is the result, handed as a variant; types[1] to [5] are the five parameters, the
    // name and two ints first; types[6] ends the list.
    EXPECT_EQ(*types[0], typeid(mzComVariantC*));
    EXPECT_EQ(*types[1], typeid(mzComStringC*));
    EXPECT_EQ(*types[2], typeid(int*));
    EXPECT_EQ(types[6], nullptr);
    EXPECT_TRUE(result.value.isEmpty());
}

// ---------------------------------------------------------------------------
// Geometries and vertices

TEST(Geometries, TheKindIsAskedAndAskedAgainAndAnythingElseIsAPlainGeometry) {
    // H0 counts the calls: the first answer is 2, every later one 5.
    mzComPtrT<mzIDispatch> twoThenFive = answersScript(
        {L"Function GetGeometryType()\n    H0 = H0 + 1\n    If H0 = 1 Then GetGeometryType = 2 Else GetGeometryType = 5"});
    ProxyPtrT<cadGeometryC> geometry = proxyFromVariant<cadGeometryC>(mzComVariantC(twoThenFive));
    // The first answer, 2, made a feature-definition geometry. The wrapper's GetGeometryType then
    // asked the script again and got 5, so the kind is not kept from conversion.
    EXPECT_STREQ(classOf(geometry.get()), "cadFeatureDefinitionGeometryC");
    EXPECT_EQ(geometry->GetGeometryType(), 5);

    struct caseS {
        const wchar_t* answer;
        const char* made;
    };
    // Only the numbers 1 and 2 choose a special class. Text, even "2", and any other number give a
    // plain cadGeometryC.
    const caseS cases[] = {
        {L"GetGeometryType = 1", "cadModelRepresentationGeometryC"},
        {L"GetGeometryType = \"2\"", "cadGeometryC"},
        {L"GetGeometryType = 7", "cadGeometryC"},
        {L"GetGeometryType = 0", "cadGeometryC"},
        {L"GetGeometryType = -1", "cadGeometryC"},
        {L"GetGeometryType = \"abc\"", "cadGeometryC"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.answer));
        EXPECT_STREQ(classOf(proxyFromVariant<cadGeometryC>(mzComVariantC(answersScript({c.answer}))).get()), c.made);
    }
    // A failing kind question also gives a plain geometry, not an error.
    silentFailureS failing("GetGeometryType");
    EXPECT_STREQ(classOf(proxyFromVariant<cadGeometryC>(mzComVariantC(answersScript({}))).get()), "cadGeometryC");
}

TEST(Geometries, ListsKeepNullElementsAndScriptsSeeTheDispatches) {
    // The answers return H0 to H5, which the keep calls below fill before conversion.
    mzComPtrT<mzIDispatch> script =
        answersScript({L"GetGeometryType = 7", L"GetFaces = Array(H0, Empty, H1, H2)", L"GetEdges = Array()",
                       L"GetItems = Array(H3, H4)", L"Set GetOwner = H5", L"GetX = 1"});
    for (int i = 0; i < 3; ++i) keep(script, i, mzComVariantC(answersScript({L"GetFaceType = \"cadPlaneFaceC\""})));
    keep(script, 3, mzComVariantC(answersScript({L"GetGeometryItemType = \"cadVertexC\""})));
    keep(script, 4, mzComVariantC(answersScript({L"GetGeometryItemType = \"cadEdgeC\"", L"GetEdgeType = \"cadArcEdgeC\""})));
    keep(script, 5, mzComVariantC(answersScript({L"GetObjectType = \"cadModelRepresentationC\""})));
    ProxyPtrT<cadGeometryC> geometry = proxyFromVariant<cadGeometryC>(mzComVariantC(script));
    ASSERT_TRUE(geometry);

    proxyListT<cadFaceC> faces = geometry->GetFaces();
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_TRUE(faces[0] && faces[2] && faces[3]);
    // The Empty element stays in place as a null face rather than being dropped.
    EXPECT_FALSE(faces[1]);
    proxyListT<cadEdgeC> edges = geometry->GetEdges();
    EXPECT_EQ(edges.size(), 0u);
    // An empty answer list gives a list with no elements and no blocks.
    EXPECT_EQ(edges.blockCount(), 0u);
    proxyListT<cadGeometryItemC> items = geometry->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(classOf(items[0].get()), "cadVertexC");
    // The second item is an edge, and its edge type then picks the arc class.
    EXPECT_STREQ(classOf(items[1].get()), "cadArcEdgeC");
    EXPECT_STREQ(classOf(geometry->GetOwner().get()), "cadModelRepresentationC");

    auto* native = new nativeGeometryC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // From a native, the null face reaches the script as empty and the others as objects; a null
    // owner is empty too.
    EXPECT_EQ(listKinds(callByName(held.get(), "GetFaces")), (linesT{"object", "empty", "object", "object"}));
    EXPECT_EQ(kindOf(callByName(held.get(), "GetGeometryType").result), "int:0");
    EXPECT_EQ(kindOf(callByName(held.get(), "GetOwner").result), "empty");
}

// ---------------------------------------------------------------------------
// Feature-definition stubs with vectors and matrices

class nativeAxisFeatureC : public nativeFeatureT<cadAxisFeatureDefinitionC> {
public:
    bool IsPatterned() override { return true; }
    vectorC3d<double> GetPoint() override { return {}; }
    // Three distinct components, so the test sees each one arrive in its own place.
    vectorC3d<double> GetDirection() override { return {0.5, -1, 2}; }
};

class nativeCsysC : public nativeFeatureT<cadCsysFeatureDefinitionC> {
public:
    matrixC4x4<double> GetPosition() override {
        matrixC4x4<double> m;
        // Entry i holds i*1.5-3, from -3 for entry 0 up to 19.5 for entry 15, so any swap or loss
        // shows when the matrix is read back.
        for (int i = 0; i < 16; ++i) m.m[i] = i * 1.5 - 3;
        return m;
    }
};

TEST(FeatureStubs, VectorsAndMatricesReachTheScriptAsEngineObjects) {
    auto* csys = new nativeCsysC;
    mzComPtrT<mzIDispatch> heldCsys = holdAsDispatch(csys);
    byNameS position = callByName(heldCsys.get(), "GetPosition");
    ASSERT_EQ(position.rc, 0u) << position.description();
    EXPECT_EQ(kindOf(position.result), "object");
    matrixC4x4<double> back;
    // The script gets an object that resolves to a native matrix; getNativeValue with the matrix
    // type id copies it out and answers 0 on success.
    ASSERT_EQ(position.result.resolveValue().getNativeValue(matrixTypeId(), &back), 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.m[i], i * 1.5 - 3) << i;

    auto* axis = new nativeAxisFeatureC;
    mzComPtrT<mzIDispatch> heldAxis = holdAsDispatch(axis);
    byNameS direction = callByName(heldAxis.get(), "GetDirection");
    vectorC3d<double> v;
    ASSERT_EQ(direction.result.resolveValue().getNativeValue(vectorTypeId(), &v), 0u);
    EXPECT_EQ(v.x, 0.5);
    EXPECT_EQ(v.y, -1);
    EXPECT_EQ(v.z, 2);
    EXPECT_EQ(kindOf(callByName(heldAxis.get(), "IsPatterned").result), "bool:1");

    // While the exported switch tcTestVariantNoNativeObjects is set to 1, variants carry no native
    // objects.
    auto noObjects = enginetest::standInExport<tcTestVariantNoNativeObjectsF>("tcTestVariantNoNativeObjects");
    ASSERT_TRUE(noObjects);
    noObjects(1);
    byNameS noPosition = callByName(heldCsys.get(), "GetPosition");
    byNameS noDirection = callByName(heldAxis.get(), "GetDirection");
    // Turned off right after the two calls, so the rest of the run sees native objects again.
    noObjects(0);
    // Without native objects the calls still succeed, but the matrix and the vector come back
    // empty.
    EXPECT_EQ(noPosition.rc, 0u);
    EXPECT_EQ(kindOf(noPosition.result), "empty");
    EXPECT_EQ(kindOf(noDirection.result), "empty");
}

// ---------------------------------------------------------------------------
// Model definitions

TEST(ModelDefinitions, TheStrictConverterAndTheFamilyTableRepresentation) {
    mzComPtrT<mzIDispatch> representationTyped = answersScript({L"GetObjectType = \"cadModelRepresentationC\""});
    // The model-definition converter is strict and refuses a representation with Unknown Dispatch
    // Type. The general converter accepts the same script as a representation.
    EXPECT_EQ(cadFailureOf([&] { proxyFromVariant<cadModelDefinitionC>(mzComVariantC(representationTyped)); }),
              "Unknown Dispatch Type/-1/Proxies");
    EXPECT_STREQ(classOf(proxyFromVariant<cadObjectC>(mzComVariantC(representationTyped)).get()),
                 "cadModelRepresentationC");

    // AddFamilyTableRepresentation stores its list in H2 and returns H0. Kept answers H2, so the
    // test can read back what the wrapper sent.
    mzComPtrT<mzIDispatch> script =
        answersScript({L"GetObjectType = \"cadModelDefinitionC\"",
                       L"Function AddFamilyTableRepresentation(n, l, o)\n    H2 = l\n"
                       L"    Set AddFamilyTableRepresentation = H0",
                       L"Kept = H2", L"GetRepresentations = Array(1, \"a\", H1)",
                       L"Function GetRepresentationsFiltered(a, b, c, d, e)\n    GetRepresentationsFiltered = Array()"});
    keep(script, 0, mzComVariantC(answersScript({L"GetObjectType = \"cadModelRepresentationC\""})));
    mzComPtrT<mzIDispatch> listed = answersScript({});
    keep(script, 1, mzComVariantC(listed));
    ProxyPtrT<cadModelDefinitionC> definition = proxyFromVariant<cadModelDefinitionC>(mzComVariantC(script));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->GetObjectType().toStdString(), "cadModelDefinitionC");

    mzComPtrT<mzIDispatch> a = answersScript({L"GetObjectType = \"cadAttributeC\""});
    mzComPtrT<mzIDispatch> b = answersScript({L"GetObjectType = \"cadAttributeC\""});
    proxyListT<cadAttributeC> attributes;
    attributes.pushBack(proxyFromVariant<cadAttributeC>(mzComVariantC(a)));
    // A null attribute in the middle of the list.
    attributes.pushBack(ProxyPtrT<cadAttributeC>());
    attributes.pushBack(proxyFromVariant<cadAttributeC>(mzComVariantC(b)));
    mzComPtrT<mzIDispatch> object = answersScript({});
    ProxyPtrT<cadModelRepresentationC> added =
        definition->AddFamilyTableRepresentation(mzComStringC("Size M8"), attributes, mzIDispatchC(object));
    EXPECT_STREQ(classOf(added.get()), "cadModelRepresentationC");
    // The list goes as one argument of three elements, and the object goes as itself.
    EXPECT_EQ(askedOf(script).back(),
              "AddFamilyTableRepresentation/1(string:Size M8,list:3," + objectTag(object.get()) + ")");
    mzComVariantArrayC sent;
    ASSERT_EQ(callByName(script.get(), "Kept").result.getArray(&sent), 0u);
    ASSERT_EQ(sent.size(), 3);
    // The sent list keeps each attribute as its script object and the null as empty.
    EXPECT_EQ(identityOf(sent[0]), identityOf(a.get()));
    EXPECT_TRUE(sent[1].isEmpty());
    EXPECT_EQ(identityOf(sent[2]), identityOf(b.get()));

    // Elements of any kind pass through without conversion.
    EXPECT_EQ(describeAll(definition->GetRepresentations()), (linesT{"int:1", "string:a", objectTag(listed.get())}));
    definition->GetRepresentationsFiltered(mzComStringC("x"), mzComStringC("y"), mzComStringC("z"), 4, 5);
    EXPECT_EQ(askedOf(script).back(), "GetRepresentationsFiltered/1(string:x,string:y,string:z,int:4,int:5)");
}

TEST(ModelDefinitions, ScriptsReachTheFilterWithFiveArgumentsAndOnlyAttributesInTheFamilyTable) {
    auto* native = new nativeModelDefinitionC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    const mzComVariantC x("x");
    // Four arguments do not reach the five-parameter filter.
    EXPECT_NE(callByName(held.get(), "GetRepresentationsFiltered", listOf({x, x, x, mzComVariantC(1)})).rc, 0u);
    // The second pass converts true to 1, and the call runs.
    byNameS five =
        callByName(held.get(), "GetRepresentationsFiltered", listOf({x, x, x, mzComVariantC(true), mzComVariantC(3)}));
    ASSERT_EQ(five.rc, 0u) << five.description();

    mzComPtrT<mzIDispatch> attribute = answersScript({L"GetObjectType = \"cadAttributeC\""});
    mzComPtrT<mzIDispatch> document = answersScript({L"GetObjectType = \"cadDocumentC\""});
    // The attribute in the list and the empty element are both accepted, and the third argument
    // takes any object, here an attribute.
    byNameS added = callByName(held.get(), "AddFamilyTableRepresentation",
                               listOf({mzComVariantC("Size M8"),
                                       mzComVariantC(listOf({mzComVariantC(attribute), mzComVariantC()})),
                                       mzComVariantC(attribute)}));
    ASSERT_EQ(added.rc, 0u) << added.description();
    EXPECT_EQ(kindOf(added.result), "empty");
    // A list element of document type is refused, because the list must hold attributes, so the
    // native is not called.
    byNameS refused = callByName(held.get(), "AddFamilyTableRepresentation",
                                 listOf({mzComVariantC("Size M8"), mzComVariantC(listOf({mzComVariantC(document)})),
                                         mzComVariantC()}));
    EXPECT_NE(refused.rc, 0u);
    EXPECT_EQ(native->calls, (linesT{"Filtered(x,x,x,1,3)", "Add(Size M8,attribute,null,object)"}));
    // The root and the embedding, by name.
    EXPECT_EQ(kindOf(callByName(held.get(), "IsRootModel").result), "bool:1");
    EXPECT_EQ(kindOf(callByName(held.get(), "GetDefaultRepresentationName").result), "string:Default");
}

// ---------------------------------------------------------------------------
// Model representations

TEST(ModelRepresentations, EachOperationSendsItsNameArgumentsAndConvertsItsAnswer) {
    // The answers return H0 to H3, which keep fills below with the owner, feature, coordinate
    // system and geometry.
    mzComPtrT<mzIDispatch> script = answersScript({
        L"GetObjectType = \"cadModelRepresentationC\"",
        L"Set GetOwner = H0",
        L"GetFeatures = Array(1, 2)",
        L"Function GetFeatureByName(n)\n    Set GetFeatureByName = H1",
        L"GetComponents = Array()",
        L"Function SearchComponents(s, r, i, o)\n    SearchComponents = Array(\"c\")",
        L"GetFamilyTableMemberName = \"M8\"",
        L"GetLevelOfDetailName = \"LOD\"",
        L"GetViewName = \"Front\"",
        L"GetRepresentationType = 3",
        L"Function IsGroupExisting(g)\n    IsGroupExisting = 1",
        L"Function CreateGroup(g, l)\n    CreateGroup = 4",
        L"Function DestroyGroup(g)\n    DestroyGroup = 5",
        L"Function CanExportToFormat(f)\n    CanExportToFormat = False",
        L"Function ExportToFile(a, b, o)\n    ExportToFile = 6",
        L"Function ExportToFiles(a, b, c)\n    ExportToFiles = 7",
        L"Regenerate = 8",
        L"Function CreateAbsoluteCsys(t, m)\n    Set CreateAbsoluteCsys = H2",
        L"Function CreateAbsolutePlane(t, m)\n    CreateAbsolutePlane = Empty",
        L"Function CreateAbsoluteAxis(t, a, b)\n    CreateAbsoluteAxis = Empty",
        L"Function CreateCsysOffsetPlane(t, c, i, d)\n    CreateCsysOffsetPlane = Empty",
        L"Function CreateCsysOffsetMetaFeatures(c, v)\n    CreateCsysOffsetMetaFeatures = Array(H1, Empty)",
        L"Function CreateImportFeature(a, b, c, m)\n    CreateImportFeature = Array(H1, Empty, H1)",
        L"Set GetGeometry = H3",
    });
    mzComPtrT<mzIDispatch> owner = answersScript({L"GetObjectType = \"cadModelDefinitionC\""});
    mzComPtrT<mzIDispatch> feature = answersScript({L"GetObjectType = \"cadObjectC\""});
    mzComPtrT<mzIDispatch> csys = csysScript();
    mzComPtrT<mzIDispatch> geometry = answersScript({});
    keep(script, 0, mzComVariantC(owner));
    keep(script, 1, mzComVariantC(feature));
    keep(script, 2, mzComVariantC(csys));
    keep(script, 3, mzComVariantC(geometry));
    ProxyPtrT<cadModelRepresentationC> r = proxyFromVariant<cadModelRepresentationC>(mzComVariantC(script));
    ASSERT_TRUE(r);
    ProxyPtrT<cadCsysFeatureDefinitionC> system = proxyFromVariant<cadCsysFeatureDefinitionC>(mzComVariantC(csys));
    ASSERT_TRUE(system);
    ProxyPtrT<cadSelectionC> selection = proxyFromVariant<cadSelectionC>(mzComVariantC(answersScript({})));
    mzComPtrT<mzIDispatch> object = answersScript({});
    // The log lengths after conversion, so only the calls below are compared.
    const std::size_t before = askedOf(script).size();
    const std::size_t geometryAsked = askedOf(geometry).size();

    EXPECT_STREQ(classOf(r->GetOwner().get()), "cadModelDefinitionC");
    EXPECT_EQ(describeAll(r->GetFeatures()), (linesT{"int:1", "int:2"}));
    EXPECT_STREQ(classOf(r->GetFeatureByName(mzComStringC("Axis")).get()), "cadObjectC");
    EXPECT_EQ(r->GetComponents().size(), 0);
    // The selection goes as its script object and the null representation as empty.
    EXPECT_EQ(describeAll(r->SearchComponents(selection, ProxyPtrT<cadModelRepresentationC>(), 2, mzIDispatchC(object))),
              (linesT{"string:c"}));
    EXPECT_EQ(r->GetFamilyTableMemberName().toStdString(), "M8");
    EXPECT_EQ(r->GetLevelOfDetailName().toStdString(), "LOD");
    EXPECT_EQ(r->GetViewName().toStdString(), "Front");
    EXPECT_EQ(r->GetRepresentationType(), 3);
    EXPECT_TRUE(r->IsGroupExisting(mzComStringC("g")));
    EXPECT_EQ(r->CreateGroup(mzComStringC("g"), listOf({mzComVariantC(1)})), 4);
    EXPECT_EQ(r->DestroyGroup(mzComStringC("g")), 5);
    EXPECT_FALSE(r->CanExportToFormat(mzComStringC("stp")));
    EXPECT_EQ(r->ExportToFile(mzComStringC("a"), mzComStringC("b"), mzIDispatchC()), 6);
    EXPECT_EQ(r->ExportToFiles(listOf({}), listOf({}), listOf({})), 7);
    EXPECT_EQ(r->Regenerate(), 8);
    matrixC4x4<double> m;
    m.m[5] = 2;
    EXPECT_STREQ(classOf(r->CreateAbsoluteCsys(mzComStringC("C"), m).get()), "cadCsysFeatureDefinitionC");
    EXPECT_FALSE(r->CreateAbsolutePlane(mzComStringC("P"), m));
    EXPECT_FALSE(r->CreateAbsoluteAxis(mzComStringC("A"), {1, 2, 3}, {}));
    EXPECT_FALSE(r->CreateCsysOffsetPlane(mzComStringC("O"), ProxyPtrT<cadCsysFeatureDefinitionC>(), 7, 0.25));
    proxyListT<cadObjectC> meta = r->CreateCsysOffsetMetaFeatures(system, mzComVariantC("v"));
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_TRUE(meta[0] && !meta[1]);
    proxyListT<cadObjectC> imported = r->CreateImportFeature(mzComStringC("f"), mzComStringC("STEP"), mzComStringC(""), m);
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_TRUE(imported[0] && !imported[1] && imported[2]);
    ProxyPtrT<cadModelRepresentationGeometryC> shape = r->GetGeometry();
    EXPECT_STREQ(classOf(shape.get()), "cadModelRepresentationGeometryC");
    // The geometry wrapper is made without asking the geometry script anything.
    EXPECT_EQ(askedOf(geometry).size(), geometryAsked);

    const std::string selectionTag = objectTag(selection->GetDispatch().get());
    const std::string csysTag = objectTag(csys.get());
    const linesT all = askedOf(script);
    // Only the calls made since before.
    const linesT sent(all.begin() + long(before), all.end());
    const linesT expected = {
        "GetOwner/1()",
        "GetFeatures/1()",
        "GetFeatureByName/1(string:Axis)",
        "GetComponents/1()",
        "SearchComponents/1(" + selectionTag + ",empty,int:2," + objectTag(object.get()) + ")",
        "GetFamilyTableMemberName/1()",
        "GetLevelOfDetailName/1()",
        "GetViewName/1()",
        "GetRepresentationType/1()",
        "IsGroupExisting/1(string:g)",
        "CreateGroup/1(string:g,list:1)",
        "DestroyGroup/1(string:g)",
        "CanExportToFormat/1(string:stp)",
        "ExportToFile/1(string:a,string:b,object:null)",
        "ExportToFiles/1(list:0,list:0,list:0)",
        "Regenerate/1()",
        "CreateAbsoluteCsys/1(string:C,",
        "CreateAbsolutePlane/1(string:P,",
        "CreateAbsoluteAxis/1(string:A,",
        "CreateCsysOffsetPlane/1(string:O,empty,int:7,double:0.25)",
        "CreateCsysOffsetMetaFeatures/1(" + csysTag + ",string:v)",
        "CreateImportFeature/1(string:f,string:STEP,string:,",
        "GetGeometry/1()",
    };
    ASSERT_EQ(sent.size(), expected.size());
    // Prefixes are compared, because entries ending in a comma continue with matrix or vector
    // arguments whose text depends on engine objects.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sent[i].substr(0, expected[i].size()), expected[i]);
    // The matrix and the vectors went as engine objects.
    EXPECT_NE(sent[16].find(",object:"), std::string::npos) << sent[16];
    EXPECT_EQ(sent[18].find("empty"), std::string::npos) << sent[18];
}

TEST(ModelRepresentations, AnImportAnswerOfAnUnknownTypeReleasesWhatWasStored) {
    mzComPtrT<mzIDispatch> script =
        answersScript({L"GetObjectType = \"cadModelRepresentationC\"",
                       L"Function CreateImportFeature(a, b, c, m)\n    CreateImportFeature = Array(H0, Empty, H1)"});
    auto* stored = new nativeRecordingObjectC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(stored);
    keep(script, 0, mzComVariantC(held));
    keep(script, 1, mzComVariantC(answersScript({L"GetObjectType = \"cadSplineC\""})));
    ProxyPtrT<cadModelRepresentationC> r = proxyFromVariant<cadModelRepresentationC>(mzComVariantC(script));
    ASSERT_TRUE(r);
    // An AddRef and Release pair reads the count: Release answers what is left, which is the count
    // before the pair.
    stored->AddRef();
    const int references = stored->Release();
    EXPECT_EQ(cadFailureOf([&] { r->CreateImportFeature(mzComStringC("f"), mzComStringC("s"), mzComStringC("t"), {}); }),
              "Unknown Dispatch Type/-1/Proxies");
    stored->AddRef();
    // After the failure the native's count is back where it was, so the element already converted
    // was released.
    EXPECT_EQ(stored->Release(), references);
}

TEST(ModelRepresentations, StubsTruncateTheOffsetModeDefaultTheMatrixAndCheckTheRepresentation) {
    auto* native = new nativeRepresentationC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    mzComPtrT<mzIDispatch> csys = csysScript();
    // The mode arrives truncated toward zero: 7.8 as 7, -7.8 as -7.
    for (double third : {7.8, -7.8}) {
        byNameS offset = callByName(held.get(), "CreateCsysOffsetPlane",
                                    listOf({mzComVariantC("Offs"), mzComVariantC(csys), mzComVariantC(third),
                                            mzComVariantC(0.25)}));
        EXPECT_EQ(offset.rc, 0u) << offset.description();
        EXPECT_EQ(kindOf(offset.result), "empty");
    }
    // A value whose truncation has no int does not fit.
    for (double third : {3e10, std::nan("")}) {
        EXPECT_NE(callByName(held.get(), "CreateCsysOffsetPlane",
                             listOf({mzComVariantC("Offs"), mzComVariantC(csys), mzComVariantC(third), mzComVariantC(0.25)}))
                      .rc,
                  0u);
    }
    // An empty matrix argument is accepted and reaches the native as a matrix whose first and last
    // entries are 0.
    byNameS plane = callByName(held.get(), "CreateAbsolutePlane", listOf({mzComVariantC("P"), mzComVariantC()}));
    EXPECT_EQ(plane.rc, 0u) << plane.description();

    mzComPtrT<mzIDispatch> foreign = answersScript({});
    mzComPtrT<mzIDispatch> object = answersScript({});
    const std::size_t foreignAsked = askedOf(foreign).size();
    // A script with no type serves as the selection. It is wrapped without being asked anything,
    // and the native sees that same script object.
    byNameS search = callByName(held.get(), "SearchComponents",
                                listOf({mzComVariantC(foreign), mzComVariantC(), mzComVariantC(true), mzComVariantC(object)}));
    ASSERT_EQ(search.rc, 0u) << search.description();
    EXPECT_EQ(askedOf(foreign).size(), foreignAsked);
    EXPECT_EQ(identityOf(native->selectionDispatch.get()), identityOf(foreign.get()));
    mzComPtrT<mzIDispatch> definition = answersScript({L"GetObjectType = \"cadModelDefinitionC\""});
    // A representation argument whose script says model definition is refused.
    byNameS wrongType = callByName(held.get(), "SearchComponents",
                                   listOf({mzComVariantC(foreign), mzComVariantC(definition), mzComVariantC(1),
                                           mzComVariantC()}));
    EXPECT_NE(wrongType.rc, 0u);

    // true as the mode became 1, and the refused calls left no lines.
    EXPECT_EQ(native->calls, (linesT{"Offset(Offs,cadCsysFeatureDefinitionC,7,0.25)",
                                     "Offset(Offs,cadCsysFeatureDefinitionC,-7,0.25)", "Plane(P,0,0)",
                                     "Search(cadSelectionC,null,1,object)"}));
}

TEST(Registration, ARegistrarBuiltAfterStartUpRegistersAtOnce) {
    mzComPtrT<mzIComEngine> engine;
    // The engine must be reached and the server started before the registration checks.
    ASSERT_EQ(mzComGetEngineRemote(engine), 0u);
    ASSERT_EQ(mzComStartServer(0), 0u);
    EXPECT_NE(proxyFactory().findClass(mzComStringC("cadModelRepresentationGeometryC")), nullptr);
    // typedNativeC is not known until a registrar for it exists.
    EXPECT_EQ(proxyFactory().findClass(mzComStringC("typedNativeC")), nullptr);
    // Built after start-up, the registrar registers at once: the class is found right after, and
    // its record is the class's own classInfo.
    proxyAutoRegisterT<typedNativeC> late;
    const proxyClassInfoS* record = proxyFactory().findClass(mzComStringC("typedNativeC"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, &typedNativeC::classInfo());
}

}  // namespace
