// Windows: the window type picking the wrapper, native windows used as they
// are, the parent table serving scripts, and the representation sent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

bool answersId(const ProxyPtrT<cadWindowC>& window, const char* id) {
    mzComPtrT<mzIUnknown> answer;
    return window->QueryInterface(mzIIDS(id), answer.cell()) == 0;
}

TEST(WindowConverter, TheWindowTypePicksTheWrapper) {
    struct caseS {
        const char* label;
        mzComVariantC type;
        const char* className;
    };
    const caseS cases[] = {
        {"1", mzComVariantC(1), "cadDocumentWindowC"},  {"2", mzComVariantC(2), "cadApplicationWindowC"},
        {"4", mzComVariantC(4), "cadWindowC"},          {"0", mzComVariantC(0), "cadWindowC"},
        {"-1", mzComVariantC(-1), "cadWindowC"},        {"Empty", mzComVariantC(), "cadWindowC"},
        {"no number", mzComVariantC("doc"), "cadWindowC"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.label);
        answeringObjectC* script = nullptr;
        mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
        script->answer("GetWindowType", c.type);
        ProxyPtrT<cadWindowC> window = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
        ASSERT_TRUE(window);
        EXPECT_STREQ(window->getClassInfo().className, c.className);
        EXPECT_TRUE(answersId(window, "cadWindowC"));
        EXPECT_EQ(answersId(window, "cadDocumentWindowC"), std::string(c.className) == "cadDocumentWindowC");
        EXPECT_EQ(script->callLines(), (linesT{"GetWindowType/1()"}));
    }
    // A failed type question raises nothing and leaves its exception.
    answeringObjectC* failing = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&failing);
    failing->raise("GetWindowType", "no window");
    ProxyPtrT<cadWindowC> plain = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->getClassInfo().className, "cadWindowC");
    EXPECT_EQ(textOf(mzComGetLastException()).description, "no window");
}

TEST(WindowConverter, NativeWindowsAreUsedAsTheyAre) {
    auto* document = new nativeDocumentWindowC;
    mzComPtrT<mzIDispatch> heldDocument = holdAsDispatch(document);
    auto* application = new nativeApplicationWindowC;
    mzComPtrT<mzIDispatch> heldApplication = holdAsDispatch(application);
    EXPECT_EQ(proxyFromVariant<cadWindowC>(mzComVariantC(heldDocument)).get(), static_cast<cadWindowC*>(document));
    EXPECT_EQ(proxyFromDispatch<cadDocumentWindowC>(mzIDispatchC(heldDocument)).get(), document);
    EXPECT_EQ(proxyFromDispatch<cadWindowC>(mzIDispatchC(heldApplication)).get(),
              static_cast<cadWindowC*>(application));
    EXPECT_FALSE(proxyFromVariant<cadWindowC>(mzComVariantC()));

    // The window operations of the parent table serve scripts.
    byNameS height = callByName(heldApplication.get(), "GetHeight");
    ASSERT_EQ(height.rc, 0u) << height.description();
    EXPECT_EQ(kindOf(height.result), "int:480");
    byNameS type = callByName(heldDocument.get(), "getwindowtype");
    ASSERT_EQ(type.rc, 0u) << type.description();
    EXPECT_EQ(kindOf(type.result), "int:1");
}

TEST(DocumentWindowWrapper, TheRepresentationGoesAsItsObjectOrEmpty) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    script->answer("GetWindowType", mzComVariantC(1));
    ProxyPtrT<cadWindowC> window = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
    auto* documentWindow = dynamic_cast<cadDocumentWindowC*>(window.get());
    ASSERT_NE(documentWindow, nullptr);
    script->answer("SetActiveRepresentation", mzComVariantC(1));
    EXPECT_EQ(documentWindow->SetActiveRepresentation(ProxyPtrT<cadModelRepresentationC>()), 1);
    mzComPtrT<mzIDispatch> representation = typedScript("cadModelRepresentationC");
    script->answer("GetActiveRepresentation", mzComVariantC(representation));
    ProxyPtrT<cadModelRepresentationC> active = documentWindow->GetActiveRepresentation();
    ASSERT_TRUE(active);
    EXPECT_EQ(documentWindow->SetActiveRepresentation(active), 1);
    linesT lines = script->callLines();
    EXPECT_EQ(linesT(lines.begin() + 1, lines.end()),
              (linesT{"SetActiveRepresentation/1(empty)", "GetActiveRepresentation/1()",
                      "SetActiveRepresentation/1(object)"}));
    script->answer("GetDocument", mzComVariantC(typedScript("cadAttributeC")));
    EXPECT_THROW(documentWindow->GetDocument(), TeskCadProxies::cadExceptionC);
}

}  // namespace
