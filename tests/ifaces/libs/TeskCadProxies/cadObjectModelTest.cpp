// The object level of the model objects, documents and attributes: the
// default text, the type answered without a call, the converters that
// switch on the object type, and attributes added to an object.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Tests of the object level of the model proxies, run against script objects from one catalog
// whose answers each test writes into public fields. proxyFromDispatch picks the proxy class from
// the object's GetObjectType text, compared exactly; unknown texts throw a cadExceptionC, and
// geometry items also ask their item kind. Native objects come back as themselves, and
// AddAttribute keeps its answer only when that answer converts to an attribute. Most checks count
// the log before the call under test, so that calls made while converting the object are left out.
typedef std::vector<std::string> linesT;

// The catalog's script objects of these tests. A document answers what a
// test writes into its fields; Document4 and Document5 add attributes with
// four and with five arguments (a script method has one arity). A geometry
// item names the kind written into it; Plain has no type at all.
const wchar_t* const kModelScript =
    L"Class Document4\n"
    L"  Public name\n"
    L"  Public valid\n"
    L"  Public attributeAnswer\n"
    L"  Public rootAnswer\n"
    L"  Public Function GetObjectType()\n"
    L"    GetObjectType = \"cadDocumentC\"\n"
    L"  End Function\n"
    L"  Public Function GetName()\n"
    L"    GetName = name\n"
    L"  End Function\n"
    L"  Public Function IsValid()\n"
    L"    IsValid = valid\n"
    L"  End Function\n"
    L"  Public Function AddAttribute(n, t, s, v)\n"
    L"    If IsObject(attributeAnswer) Then Set AddAttribute = attributeAnswer Else AddAttribute = attributeAnswer\n"
    L"  End Function\n"
    L"  Public Function GetRootModelDefinition()\n"
    L"    If IsObject(rootAnswer) Then Set GetRootModelDefinition = rootAnswer Else GetRootModelDefinition = rootAnswer\n"
    L"  End Function\n"
    L"  Public Function SaveAs(file)\n"
    L"    SaveAs = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Document5\n"
    L"  Public attributeAnswer\n"
    L"  Public Function GetObjectType()\n"
    L"    GetObjectType = \"cadDocumentC\"\n"
    L"  End Function\n"
    L"  Public Function AddAttribute(n, t, s, v, owner)\n"
    L"    If IsObject(attributeAnswer) Then Set AddAttribute = attributeAnswer Else AddAttribute = attributeAnswer\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Item\n"
    L"  Public itemType\n"
    L"  Public Function GetObjectType()\n"
    L"    GetObjectType = \"cadGeometryItemC\"\n"
    L"  End Function\n"
    L"  Public Function GetGeometryItemType()\n"
    L"    GetGeometryItemType = itemType\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Plain\n"
    L"End Class\n";

mzComPtrT<mzIDispatch> modelObject(const wchar_t* expression) { return scriptObject(kModelScript, expression); }

// The calls after the first `from` of the object's log.
linesT callsFrom(const mzComPtrT<mzIDispatch>& object, std::size_t from) {
    linesT lines = scriptCalls(object);
    return linesT(lines.begin() + long(from), lines.end());
}

// Runs the conversion and formats a thrown cadExceptionC as message/code/source, for example
// "Unknown Dispatch Type/-1/Proxies"; any other exception type propagates out of the helper.
std::string unknownTypeOf(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const cadExceptionC& e) {
        return e.message().toStdString() + "/" + std::to_string(e.code()) + "/" + e.source().toStdString();
    }
    return "no exception";
}

TEST(ObjectLevel, TheDefaultTextAsksNameValidityAndTypeInThisOrder) {
    mzComPtrT<mzIDispatch> script = modelObject(L"New Document4");
    writeProperty(script, "name", mzComVariantC("M8"));
    writeProperty(script, "valid", mzComVariantC(false));
    ProxyPtrT<cadDocumentC> document = proxyFromDispatch<cadDocumentC>(mzIDispatchC(script));
    ASSERT_TRUE(document);
    // Counted after wrapping, so the GetObjectType asked by the converter is excluded.
    const std::size_t asked = scriptCalls(script).size();
    // False prints as 0. The text shows Valid before Name, but the calls go GetName, IsValid,
    // GetObjectType.
    EXPECT_EQ(document->ToString().toStdString(), "cadDocumentC{ Valid: 0, Name: M8 }");
    EXPECT_EQ(callsFrom(script, asked), (linesT{"GetName/1()", "IsValid/1()", "GetObjectType/1()"}));
    // Writing integer 1 prints as 1, and each ToString asks the script again rather than reusing
    // the first text.
    writeProperty(script, "valid", mzComVariantC(1));
    EXPECT_EQ(document->ToString().toStdString(), "cadDocumentC{ Valid: 1, Name: M8 }");
}

TEST(ObjectConverters, TheObjectTypePicksTheClassExactly) {
    mzComPtrT<mzIDispatch> plain = typedScriptObject("cadObjectC");
    ProxyPtrT<cadObjectC> object = proxyFromDispatch<cadObjectC>(mzIDispatchC(plain));
    ASSERT_TRUE(object);
    const std::size_t asked = scriptCalls(plain).size();
    // The type is answered by the proxy itself; the unchanged log length shows that no call
    // reached the script.
    EXPECT_EQ(object->GetObjectType().toStdString(), "cadObjectC");
    EXPECT_EQ(scriptCalls(plain).size(), asked);

    struct caseS {
        const char* type;
        const char* outcome;  // the class made, or the exception
    };
    // The match is case-sensitive, so "CADDOCUMENTC" and the empty text both throw instead of
    // making a class.
    const caseS cases[] = {
        {"cadDocumentC", "cadDocumentC"},
        {"cadAttributeC", "cadAttributeC"},
        {"cadModelDefinitionC", "cadModelDefinitionC"},
        {"cadModelRepresentationC", "cadModelRepresentationC"},
        {"CADDOCUMENTC", "Unknown Dispatch Type/-1/Proxies"},
        {"", "Unknown Dispatch Type/-1/Proxies"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.type);
        mzComPtrT<mzIDispatch> typed = typedScriptObject(c.type);
        // A prefix test: outcomes starting with "Unknown" are expected exceptions, and the rest
        // are class names.
        if (std::string(c.outcome).rfind("Unknown", 0) == 0) {
            EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadObjectC>(mzIDispatchC(typed)); }), c.outcome);
            continue;
        }
        ProxyPtrT<cadObjectC> converted = proxyFromDispatch<cadObjectC>(mzIDispatchC(typed));
        ASSERT_TRUE(converted);
        EXPECT_STREQ(converted->getClassInfo().className, c.outcome);
    }
    // The same unknown type throws when a cadDocumentC is asked for directly, not only through the
    // base converter.
    EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadDocumentC>(mzIDispatchC(typedScriptObject("CADDOCUMENTC"))); }),
              "Unknown Dispatch Type/-1/Proxies");
    // A script object without a type at all.
    EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadDocumentC>(mzIDispatchC(modelObject(L"New Plain"))); }),
              "Unknown Dispatch Type/-1/Proxies");

    // A geometry item of a kind without row gives null, no exception.
    mzComPtrT<mzIDispatch> item = modelObject(L"New Item");
    // The same Item object is converted twice with different kinds; each conversion asks
    // GetGeometryItemType again. cadSplineC gives null and cadVertexC gives a vertex.
    writeProperty(item, "itemType", mzComVariantC("cadSplineC"));
    EXPECT_FALSE(proxyFromDispatch<cadObjectC>(mzIDispatchC(item)));
    writeProperty(item, "itemType", mzComVariantC("cadVertexC"));
    ProxyPtrT<cadObjectC> vertex = proxyFromDispatch<cadObjectC>(mzIDispatchC(item));
    ASSERT_TRUE(vertex);
    EXPECT_STREQ(vertex->getClassInfo().className, "cadVertexC");
}

TEST(ObjectConverters, ANativeDocumentComesBackAsItselfUnasked) {
    auto* native = new nativeDocumentC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // Both through a variant and through a dispatch, the native document's own pointer comes back,
    // cast to the base for the object converter; an empty variant gives null.
    EXPECT_EQ(proxyFromVariant<cadDocumentC>(mzComVariantC(held)).get(), native);
    EXPECT_EQ(proxyFromDispatch<cadObjectC>(mzIDispatchC(held)).get(), static_cast<cadObjectC*>(native));
    EXPECT_FALSE(proxyFromVariant<cadDocumentC>(mzComVariantC()));
    // A script reaches the object operations through the parent table.
    byNameS text = callByName(held.get(), "tostring");
    ASSERT_EQ(text.rc, 0u) << text.description();
    EXPECT_EQ(describe(text.result), "string:cadDocumentC{ Valid: 1, Name: native.par }");
}

TEST(ObjectLevel, AddAttributeSendsItsArgumentsAndKeepsOnlyAnAttribute) {
    mzComPtrT<mzIDispatch> attribute = typedScriptObject("cadAttributeC");
    mzComPtrT<mzIDispatch> script4 = modelObject(L"New Document4");
    mzComPtrT<mzIDispatch> script5 = modelObject(L"New Document5");
    // Both documents answer the same attribute, so identity and the attribute's log can be checked
    // across both overloads.
    writeProperty(script4, "attributeAnswer", mzComVariantC(attribute));
    writeProperty(script5, "attributeAnswer", mzComVariantC(attribute));
    ProxyPtrT<cadDocumentC> document4 = proxyFromDispatch<cadDocumentC>(mzIDispatchC(script4));
    ProxyPtrT<cadDocumentC> document5 = proxyFromDispatch<cadDocumentC>(mzIDispatchC(script5));
    ASSERT_TRUE(document4 && document5);
    mzComPtrT<mzIDispatch> owner = modelObject(L"New Plain");
    const std::size_t asked4 = scriptCalls(script4).size(), asked5 = scriptCalls(script5).size();
    const std::size_t attributeAsked = scriptCalls(attribute).size();

    // The four-argument overload is sent to Document4 and the five-argument one, with an owner, to
    // Document5, because each script method has a single arity.
    ProxyPtrT<cadAttributeC> four = document4->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC(2.5));
    ProxyPtrT<cadAttributeC> five =
        document5->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC("v"), mzIDispatchC(owner));
    ASSERT_TRUE(four && five);
    EXPECT_EQ(identityOf(four->GetDispatch().get()), identityOf(attribute.get()));
    // The value 2.5 is sent as a double and the owner by its object tag.
    EXPECT_EQ(callsFrom(script4, asked4), (linesT{"AddAttribute/1(string:n,int:1,int:2,double:2.5)"}));
    EXPECT_EQ(callsFrom(script5, asked5),
              (linesT{"AddAttribute/1(string:n,int:1,int:2,string:v," + objectTag(owner.get()) + ")"}));
    // The object converter asks, then the attribute converter asks again.
    EXPECT_EQ(callsFrom(attribute, attributeAsked),
              (linesT{"GetObjectType/1()", "GetObjectType/1()", "GetObjectType/1()", "GetObjectType/1()"}));

    // Each script object below is held while the document may hand it out:
    // a script object's host closes with the last object made in it.
    mzComPtrT<mzIDispatch> notAnAttribute = typedScriptObject("cadDocumentC");
    // An answer typed cadDocumentC is not kept, so the result is null rather than a wrong proxy.
    writeProperty(script4, "attributeAnswer", mzComVariantC(notAnAttribute));
    EXPECT_FALSE(document4->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC()));
    // An empty answer also gives null.
    writeProperty(script4, "attributeAnswer", mzComVariantC());
    EXPECT_FALSE(document4->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC()));

    // GetRootModelDefinition follows the same rule: empty gives null, and an object typed
    // cadModelDefinitionC gives a definition proxy.
    writeProperty(script4, "rootAnswer", mzComVariantC());
    EXPECT_FALSE(document4->GetRootModelDefinition());
    mzComPtrT<mzIDispatch> definition = typedScriptObject("cadModelDefinitionC");
    writeProperty(script4, "rootAnswer", mzComVariantC(definition));
    ProxyPtrT<cadModelDefinitionC> root = document4->GetRootModelDefinition();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetObjectType().toStdString(), "cadModelDefinitionC");
    // An empty file name is still sent, as an empty string, and the script's 1 comes back.
    EXPECT_EQ(document4->SaveAs(mzComStringC("")), 1);
    EXPECT_EQ(scriptCalls(script4).back(), "SaveAs/1(string:)");
}

TEST(ObjectByName, TheAddAttributeStubsTakeAnyValueAndAnyObject) {
    mzComPtrT<mzIDispatch> script = modelObject(L"New Document5");
    mzComPtrT<mzIDispatch> attribute = typedScriptObject("cadAttributeC");
    writeProperty(script, "attributeAnswer", mzComVariantC(attribute));
    ProxyPtrT<cadDocumentC> document = proxyFromDispatch<cadDocumentC>(mzIDispatchC(script));
    // The document proxy is itself a dispatch object, so a script can call it by name.
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(document.get()));
    // The value slot takes int 3, and the owner slot takes a string that is not an object.
    byNameS five = callByName(held.get(), "AddAttribute",
                              listOf({mzComVariantC("n"), mzComVariantC(1), mzComVariantC(2), mzComVariantC(3),
                                      mzComVariantC("no object")}));
    ASSERT_EQ(five.rc, 0u) << five.description();
    EXPECT_EQ(identityOf(five.result), identityOf(attribute.get()));
    // The string in the owner slot reaches the script as a null object, while the call still
    // succeeds and returns the attribute.
    EXPECT_EQ(scriptCalls(script).back(), "AddAttribute/1(string:n,int:1,int:2,int:3,object:null)");
}

}  // namespace
