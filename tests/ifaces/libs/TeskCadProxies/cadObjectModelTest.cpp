// The object level of the model objects, documents and attributes: the
// default text, the type answered without a call, the converters that
// switch on the object type, and attributes added to an object.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

std::string unknownTypeOf(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const cadExceptionC& e) {
        return e.message().toStdString() + "/" + std::to_string(e.code()) + "/" + e.source().toStdString();
    }
    return "no exception";
}

TEST(ObjectLevel, TheDefaultTextAsksNameValidityAndTypeInThisOrder) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = typedScript("cadDocumentC", &script, "M8");
    script->answer("IsValid", mzComVariantC(false));
    ProxyPtrT<cadDocumentC> document = proxyFromDispatch<cadDocumentC>(mzIDispatchC(object));
    ASSERT_TRUE(document);
    const std::size_t asked = script->calls().size();
    EXPECT_EQ(document->ToString().toStdString(), "cadDocumentC{ Valid: 0, Name: M8 }");
    linesT lines = script->callLines();
    EXPECT_EQ(linesT(lines.begin() + long(asked), lines.end()),
              (linesT{"GetName/1()", "IsValid/1()", "GetObjectType/1()"}));
    script->answer("IsValid", mzComVariantC(1));
    EXPECT_EQ(document->ToString().toStdString(), "cadDocumentC{ Valid: 1, Name: M8 }");
}

TEST(ObjectConverters, TheObjectTypePicksTheClassExactly) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> plain = typedScript("cadObjectC", &script);
    ProxyPtrT<cadObjectC> object = proxyFromDispatch<cadObjectC>(mzIDispatchC(plain));
    ASSERT_TRUE(object);
    const std::size_t asked = script->calls().size();
    EXPECT_EQ(object->GetObjectType().toStdString(), "cadObjectC");
    EXPECT_EQ(script->calls().size(), asked);

    struct caseS {
        const char* type;
        const char* outcome;  // the class made, or the exception
    };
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
        mzComPtrT<mzIDispatch> typed = typedScript(c.type);
        if (std::string(c.outcome).rfind("Unknown", 0) == 0) {
            EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadObjectC>(mzIDispatchC(typed)); }), c.outcome);
            continue;
        }
        ProxyPtrT<cadObjectC> converted = proxyFromDispatch<cadObjectC>(mzIDispatchC(typed));
        ASSERT_TRUE(converted);
        EXPECT_STREQ(converted->getClassInfo().className, c.outcome);
    }
    EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadDocumentC>(mzIDispatchC(typedScript("CADDOCUMENTC"))); }),
              "Unknown Dispatch Type/-1/Proxies");
    // A script object without a type at all.
    EXPECT_EQ(unknownTypeOf([&] { proxyFromDispatch<cadDocumentC>(mzIDispatchC(answeringObjectC::make())); }),
              "Unknown Dispatch Type/-1/Proxies");

    // A geometry item of a kind without row gives null, no exception.
    answeringObjectC* item = nullptr;
    mzComPtrT<mzIDispatch> itemObject = typedScript("cadGeometryItemC", &item);
    item->answer("GetGeometryItemType", mzComVariantC("cadSplineC"));
    EXPECT_FALSE(proxyFromDispatch<cadObjectC>(mzIDispatchC(itemObject)));
    item->answer("GetGeometryItemType", mzComVariantC("cadVertexC"));
    ProxyPtrT<cadObjectC> vertex = proxyFromDispatch<cadObjectC>(mzIDispatchC(itemObject));
    ASSERT_TRUE(vertex);
    EXPECT_STREQ(vertex->getClassInfo().className, "cadVertexC");
}

TEST(ObjectConverters, ANativeDocumentComesBackAsItselfUnasked) {
    auto* native = new nativeDocumentC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    EXPECT_EQ(proxyFromVariant<cadDocumentC>(mzComVariantC(held)).get(), native);
    EXPECT_EQ(proxyFromDispatch<cadObjectC>(mzIDispatchC(held)).get(), static_cast<cadObjectC*>(native));
    EXPECT_FALSE(proxyFromVariant<cadDocumentC>(mzComVariantC()));
    // A script reaches the object operations through the parent table.
    byNameS text = callByName(held.get(), "tostring");
    ASSERT_EQ(text.rc, 0u) << text.description();
    EXPECT_EQ(kindOf(text.result), "string:cadDocumentC{ Valid: 1, Name: native.par }");
}

TEST(ObjectLevel, AddAttributeSendsItsArgumentsAndKeepsOnlyAnAttribute) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadDocumentC> document =
        proxyFromDispatch<cadDocumentC>(mzIDispatchC(typedScript("cadDocumentC", &script)));
    answeringObjectC* attributeScript = nullptr;
    mzComPtrT<mzIDispatch> attribute = typedScript("cadAttributeC", &attributeScript);
    script->answer("AddAttribute", mzComVariantC(attribute));
    mzComPtrT<mzIDispatch> owner = answeringObjectC::make();

    ProxyPtrT<cadAttributeC> four = document->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC(2.5));
    ProxyPtrT<cadAttributeC> five =
        document->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC("v"), mzIDispatchC(owner));
    ASSERT_TRUE(four && five);
    EXPECT_EQ(identityOf(four->GetDispatch().get()), identityOf(attribute.get()));
    linesT lines = script->callLines();
    EXPECT_EQ(linesT(lines.end() - 2, lines.end()),
              (linesT{"AddAttribute/1(string:n,int:1,int:2,double:2.5)",
                      "AddAttribute/1(string:n,int:1,int:2,string:v,object)"}));
    // The object converter asks, then the attribute converter asks again.
    EXPECT_EQ(attributeScript->callLines(),
              (linesT{"GetObjectType/1()", "GetObjectType/1()", "GetObjectType/1()", "GetObjectType/1()"}));

    script->answer("AddAttribute", mzComVariantC(typedScript("cadDocumentC")));
    EXPECT_FALSE(document->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC()));
    script->answer("AddAttribute", mzComVariantC());
    EXPECT_FALSE(document->AddAttribute(mzComStringC("n"), 1, 2, mzComVariantC()));

    script->answer("GetRootModelDefinition", mzComVariantC());
    EXPECT_FALSE(document->GetRootModelDefinition());
    mzComPtrT<mzIDispatch> definition = typedScript("cadModelDefinitionC");
    script->answer("GetRootModelDefinition", mzComVariantC(definition));
    ProxyPtrT<cadModelDefinitionC> root = document->GetRootModelDefinition();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetObjectType().toStdString(), "cadModelDefinitionC");
    script->answer("SaveAs", mzComVariantC(1));
    EXPECT_EQ(document->SaveAs(mzComStringC("")), 1);
    EXPECT_EQ(script->callLines().back(), "SaveAs/1(string:)");
}

TEST(ObjectByName, TheAddAttributeStubsTakeAnyValueAndAnyObject) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadDocumentC> document =
        proxyFromDispatch<cadDocumentC>(mzIDispatchC(typedScript("cadDocumentC", &script)));
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(document.get()));
    script->answer("AddAttribute", mzComVariantC(typedScript("cadAttributeC")));
    byNameS five = callByName(held.get(), "AddAttribute",
                              listOf({mzComVariantC("n"), mzComVariantC(1), mzComVariantC(2), mzComVariantC(3),
                                      mzComVariantC("no object")}));
    ASSERT_EQ(five.rc, 0u) << five.description();
    EXPECT_EQ(kindOf(five.result), "object");
    EXPECT_EQ(script->callLines().back(), "AddAttribute/1(string:n,int:1,int:2,int:3,object:null)");
}

}  // namespace
