// Windows: the window type picking the wrapper, native windows used as they
// are, the parent table serving scripts, and the representation sent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Checks how window proxies are chosen and used. The converter asks a script window for
// GetWindowType once, and picks the document, application or plain window wrapper from the answer.
// Native windows convert to themselves and answer the parent table's operations by name. A
// document-window wrapper sends its representation as the script object it wraps, or as "empty"
// when null. A failing type question still yields a plain window, and leaves the script's error as
// the last exception.
typedef std::vector<std::string> linesT;

// True when the proxy answers the interface id, which is how the tests tell which wrappers a proxy
// stands for.
bool answersId(const ProxyPtrT<cadWindowC>& window, const char* id) {
    mzComPtrT<mzIUnknown> answer;
    return window->QueryInterface(mzIIDS(id), answer.cell()) == 0;
}

// The catalog's script windows: MakeWindow(type) answers the type asked,
// FailingWindow raises "no window", DocWindow is a document window with an
// active representation of its own.
const wchar_t* const kWindowScript =
    L"Class Typed\n"
    L"  Public objectType\n"
    L"  Public Function GetObjectType()\n"
    L"    GetObjectType = objectType\n"
    L"  End Function\n"
    L"End Class\n"
    L"Function MakeTyped(objectType)\n"
    L"  Dim t\n"
    L"  Set t = New Typed\n"
    L"  t.objectType = objectType\n"
    L"  Set MakeTyped = t\n"
    L"End Function\n"
    L"Class Window\n"
    L"  Public windowType\n"
    L"  Public Function GetWindowType()\n"
    L"    GetWindowType = windowType\n"
    L"  End Function\n"
    L"End Class\n"
    L"Function MakeWindow(windowType)\n"
    L"  Dim w\n"
    L"  Set w = New Window\n"
    L"  w.windowType = windowType\n"
    L"  Set MakeWindow = w\n"
    L"End Function\n"
    L"Class FailingWindow\n"
    L"  Public Function GetWindowType()\n"
    L"    Err.Raise 1, \"script\", \"no window\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class DocWindow\n"
    L"  Private representation\n"
    L"  Private Sub Class_Initialize\n"
    L"    Set representation = MakeTyped(\"cadModelRepresentationC\")\n"
    L"  End Sub\n"
    L"  Public Function GetWindowType()\n"
    L"    GetWindowType = 1\n"
    L"  End Function\n"
    L"  Public Function SetActiveRepresentation(representation)\n"
    L"    SetActiveRepresentation = 1\n"
    L"  End Function\n"
    L"  Public Function GetActiveRepresentation()\n"
    L"    Set GetActiveRepresentation = representation\n"
    L"  End Function\n"
    L"  Public Function GetDocument()\n"
    L"    Set GetDocument = MakeTyped(\"cadAttributeC\")\n"
    L"  End Function\n"
    L"End Class\n";

TEST(WindowConverter, TheWindowTypePicksTheWrapper) {
    struct caseS {
        const wchar_t* window;
        const char* className;
    };
    // Only 1 and 2 pick a special wrapper. Other numbers, Empty and a string all give the plain
    // cadWindowC.
    const caseS cases[] = {
        {L"MakeWindow(1)", "cadDocumentWindowC"},  {L"MakeWindow(2)", "cadApplicationWindowC"},
        {L"MakeWindow(4)", "cadWindowC"},          {L"MakeWindow(0)", "cadWindowC"},
        {L"MakeWindow(-1)", "cadWindowC"},         {L"MakeWindow(Empty)", "cadWindowC"},
        {L"MakeWindow(\"doc\")", "cadWindowC"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.window));
        mzComPtrT<mzIDispatch> object = scriptObject(kWindowScript, c.window);
        ProxyPtrT<cadWindowC> window = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
        ASSERT_TRUE(window);
        EXPECT_STREQ(window->getClassInfo().className, c.className);
        EXPECT_TRUE(answersId(window, "cadWindowC"));
        // Only the document-window wrapper answers the document-window id, while every wrapper
        // answers cadWindowC.
        EXPECT_EQ(answersId(window, "cadDocumentWindowC"), std::string(c.className) == "cadDocumentWindowC");
        // Each conversion asks its window exactly one type question.
        EXPECT_EQ(scriptCalls(object), (linesT{"GetWindowType/1()"}));
    }
    // A failed type question raises nothing and leaves its exception.
    mzComPtrT<mzIDispatch> object = scriptObject(kWindowScript, L"New FailingWindow");
    ProxyPtrT<cadWindowC> plain = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->getClassInfo().className, "cadWindowC");
    // The error the script raised stays readable afterwards as the last exception.
    EXPECT_EQ(textOf(mzComGetLastException()).description, "no window");
}

TEST(WindowConverter, NativeWindowsAreUsedAsTheyAre) {
    auto* document = new nativeDocumentWindowC;
    mzComPtrT<mzIDispatch> heldDocument = holdAsDispatch(document);
    auto* application = new nativeApplicationWindowC;
    mzComPtrT<mzIDispatch> heldApplication = holdAsDispatch(application);
    // Each native window converts to itself, seen through whichever proxy base is asked for.
    EXPECT_EQ(proxyFromVariant<cadWindowC>(mzComVariantC(heldDocument)).get(), static_cast<cadWindowC*>(document));
    EXPECT_EQ(proxyFromDispatch<cadDocumentWindowC>(mzIDispatchC(heldDocument)).get(), document);
    EXPECT_EQ(proxyFromDispatch<cadWindowC>(mzIDispatchC(heldApplication)).get(),
              static_cast<cadWindowC*>(application));
    EXPECT_FALSE(proxyFromVariant<cadWindowC>(mzComVariantC()));

    // The window operations of the parent table serve scripts.
    byNameS height = callByName(heldApplication.get(), "GetHeight");
    ASSERT_EQ(height.rc, 0u) << height.description();
    EXPECT_EQ(describe(height.result), "int:480");
    byNameS type = callByName(heldDocument.get(), "getwindowtype");
    ASSERT_EQ(type.rc, 0u) << type.description();
    EXPECT_EQ(describe(type.result), "int:1");
}

TEST(DocumentWindowWrapper, TheRepresentationGoesAsItsObjectOrEmpty) {
    mzComPtrT<mzIDispatch> object = scriptObject(kWindowScript, L"New DocWindow");
    ProxyPtrT<cadWindowC> window = proxyFromDispatch<cadWindowC>(mzIDispatchC(object));
    // Type 1 makes the converter build a document-window wrapper, so the cast succeeds.
    auto* documentWindow = dynamic_cast<cadDocumentWindowC*>(window.get());
    ASSERT_NE(documentWindow, nullptr);
    // A null representation goes to the script as "empty".
    EXPECT_EQ(documentWindow->SetActiveRepresentation(ProxyPtrT<cadModelRepresentationC>()), 1);
    ProxyPtrT<cadModelRepresentationC> active = documentWindow->GetActiveRepresentation();
    ASSERT_TRUE(active);
    EXPECT_EQ(documentWindow->SetActiveRepresentation(active), 1);
    linesT lines = scriptCalls(object);
    ASSERT_FALSE(lines.empty());
    // The first logged line is the converter's GetWindowType question, which is skipped here.
    EXPECT_EQ(linesT(lines.begin() + 1, lines.end()),
              (linesT{"SetActiveRepresentation/1(empty)", "GetActiveRepresentation/1()",
                      "SetActiveRepresentation/1(" + objectTag(active->GetDispatch().get()) + ")"}));
    // The object that GetDocument answers reports its type as cadAttributeC, and the call throws a
    // cadExceptionC.
    EXPECT_THROW(documentWindow->GetDocument(), TeskCadProxies::cadExceptionC);
}

}  // namespace
