// The object factory, builders and the native check-in: the names and
// arguments sent, results without object, builders taken from scripts, and
// the check-in's script object built through a factory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineCalls.h"
#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

// Tests of the object factory, builder and check-in proxies, run against script objects made from
// one catalog; each test checks the call log that a script object keeps. A log line holds the
// method name, the flag passed to callByName (4 for the field write below, 2 for the read) and the
// tagged arguments. The factory wrapper tests check which name and arguments each method sends,
// and what it gives back when the answer is not an object. A native factory stores builders
// registered by name, and a native check-in gets its script object from a substituted
// "iface.cadobjectfactory" component.
typedef std::vector<std::string> linesT;

// The catalog's script factories, builder and check-in. A script has no
// overloads: Factory answers "GetBuilderNames" without argument,
// RootFactory with the root. CheckinFactory builds a new Checkin.
const wchar_t* const kFactoryScript =
    L"Class Plain\n"
    L"End Class\n"
    L"Class Factory\n"
    L"  Public built\n"
    L"  Public Function GetBuilderNames()\n"
    L"    GetBuilderNames = Array(\"b\")\n"
    L"  End Function\n"
    L"  Public Function getInProcessObject(name)\n"
    L"    getInProcessObject = 4\n"
    L"  End Function\n"
    L"  Public Function createInProcesObject(name)\n"
    L"    createInProcesObject = Empty\n"
    L"  End Function\n"
    L"  Public Function Build(name)\n"
    L"    Set Build = built\n"
    L"  End Function\n"
    L"  Public Function RegisterBuilder(root, name, builder)\n"
    L"    RegisterBuilder = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class RootFactory\n"
    L"  Public Function GetBuilderNames(root)\n"
    L"    GetBuilderNames = Array(\"b\")\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Builder\n"
    L"  Public Function Build()\n"
    L"    Build = Empty\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Checkin\n"
    L"  Public Function GetCustomParameters()\n"
    L"    GetCustomParameters = 4\n"
    L"  End Function\n"
    L"  Public Function GetErrors()\n"
    L"    GetErrors = Array(\"e1\", 5)\n"
    L"  End Function\n"
    L"  Public Function Execute(withDialog)\n"
    L"    Execute = 1\n"
    L"  End Function\n"
    L"  Public Function SetCadDocument(document)\n"
    L"    SetCadDocument = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class CheckinFactory\n"
    L"  Public built\n"
    L"  Public Function Build(name)\n"
    L"    Set built = New Checkin\n"
    L"    Set Build = built\n"
    L"  End Function\n"
    L"End Class\n";

TEST(ObjectFactoryWrapper, NamesArgumentsAndObjectResults) {
    // The Factory script has only the argument-less GetBuilderNames, and RootFactory only the one
    // taking a root, so each overload needs its own script object.
    mzComPtrT<mzIDispatch> script = scriptObject(kFactoryScript, L"New Factory");
    cadObjectFactoryVBSC factory{mzIDispatchC(script)};
    mzComPtrT<mzIDispatch> rootScript = scriptObject(kFactoryScript, L"New RootFactory");
    cadObjectFactoryVBSC rootFactory{mzIDispatchC(rootScript)};
    // Each script answers Array("b"), so both overloads give one name.
    EXPECT_EQ(factory.GetBuilderNames().size(), 1u);
    EXPECT_EQ(rootFactory.GetBuilderNames(ProxyPtrT<cadScriptingRootC>()).size(), 1u);
    // The null root proxy reaches the script as an empty argument.
    EXPECT_EQ(scriptCalls(rootScript), (linesT{"GetBuilderNames/1(empty)"}));
    // getInProcessObject answers 4 and createInProcesObject answers Empty; neither is an object,
    // so both wrappers give a null proxy without throwing.
    EXPECT_FALSE(factory.GetInProcessObject(mzComStringC("x")));
    EXPECT_FALSE(factory.CreateInProcessObject(mzComStringC("y")));
    mzComPtrT<mzIDispatch> built = scriptObject(kFactoryScript, L"New Plain");
    // Writes the Plain object into the factory's public field "built" with flag 4, so that
    // Factory.Build hands it back; the write is logged as "built/4(...)".
    ASSERT_EQ(callByName(script.get(), "built", listOf({mzComVariantC(built)}), 4).rc, 0u);
    // Compared by identity, because the wrapper may return a different interface pointer to the
    // same script object.
    EXPECT_EQ(identityOf(factory.Build(mzComStringC("iface.cadcommandbase")).get()), identityOf(built.get()));

    mzComPtrT<mzIDispatch> builderObject = scriptObject(kFactoryScript, L"New Builder");
    // The root is null and the builder is a proxy over the Builder script object; the log shows
    // both as passed, with the builder logged by its object tag.
    factory.RegisterBuilder(ProxyPtrT<cadScriptingRootC>(), mzComStringC("b"),
                            proxyFromDispatch<cadObjectBuilderC>(mzIDispatchC(builderObject)));
    EXPECT_EQ(scriptCalls(script),
              (linesT{"GetBuilderNames/1()", "getInProcessObject/1(string:x)", "createInProcesObject/1(string:y)",
                      "built/4(" + objectTag(built.get()) + ")", "Build/1(string:iface.cadcommandbase)",
                      "RegisterBuilder/1(empty,string:b," + objectTag(builderObject.get()) + ")"}));
    // Neither wrapping the builder nor registering it calls the builder script.
    EXPECT_TRUE(scriptCalls(builderObject).empty());

    // The builder's own Build needs an object.
    EXPECT_EQ(thrownBy([&] { proxyFromDispatch<cadObjectBuilderC>(mzIDispatchC(builderObject))->Build(); }).description,
              "Error convert return value in method 'Build'");
}

// The raw factory pointer is kept so that its builders list can be inspected after the by-name
// calls.
TEST(ObjectFactoryByName, BuildersAreTakenAsTheyComeAndNativeOnesAsThemselves) {
    auto* factory = new nativeObjectFactoryC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(factory);
    mzComPtrT<mzIDispatch> scriptBuilder = scriptObject(kFactoryScript, L"New Builder");
    auto* nativeBuilder = new nativeBuilderC;
    mzComPtrT<mzIDispatch> heldBuilder = holdAsDispatch(nativeBuilder);
    // The same by-name RegisterBuilder call is made first with the script builder and then with
    // the native one, so the list order matches the loop order.
    for (const mzComPtrT<mzIDispatch>& builder : {scriptBuilder, heldBuilder}) {
        byNameS c = callByName(held.get(), "RegisterBuilder",
                               listOf({mzComVariantC(), mzComVariantC("b"), mzComVariantC(builder)}));
        ASSERT_EQ(c.rc, 0u) << c.description();
    }
    // The first entry wraps the script object and, because its log stays empty, was stored without
    // asking its type. The second entry is the native builder pointer itself, not a wrapper.
    ASSERT_EQ(factory->builders.size(), 2u);
    EXPECT_EQ(identityOf(factory->builders[0]->GetDispatch().get()), identityOf(scriptBuilder.get()));
    EXPECT_TRUE(scriptCalls(scriptBuilder).empty());
    EXPECT_EQ(factory->builders[1].get(), nativeBuilder);

    // A native builder's null object goes to the script as an object value.
    byNameS built = callByName(heldBuilder.get(), "Build");
    ASSERT_EQ(built.rc, 0u) << built.description();
    EXPECT_EQ(describe(built.result), "object:null");
}

TEST(NativeCheckin, ItsScriptObjectComesFromANewFactory) {
    // The substitute makes the check-in's request for "iface.cadobjectfactory" return the
    // CheckinFactory script object.
    substitutesC substitutes;
    mzComPtrT<mzIDispatch> factoryObject = scriptObject(kFactoryScript, L"New CheckinFactory");
    substitutes.put("iface.cadobjectfactory", factoryObject.get());
    // Taken before construction so that engineCallsSince reports only the calls made while
    // building the check-in.
    const int from = engineCallCount();
    std::unique_ptr<cadNativeCheckinC> checkin;
    {
        // The log records creation calls only while it is in scope, so it wraps just the
        // constructor.
        creationLogC log;
        checkin.reset(new cadNativeCheckinC);
    }
    // Construction makes exactly one "create" engine call, for the factory component.
    EXPECT_EQ(engineCallsSince(from, {"create"}),
              (linesT{"create|component|iface.cadobjectfactory|mzIDispatch|0"}));
    // The constructor asks the factory to build "iface.cadnativecheckin", and the factory keeps
    // the new Checkin in its "built" field.
    EXPECT_EQ(scriptCalls(factoryObject), (linesT{"Build/1(string:iface.cadnativecheckin)"}));
    // The check-in the factory built, as the factory keeps it.
    byNameS kept = callByName(factoryObject.get(), "built", {}, 2);
    ASSERT_EQ(kept.rc, 0u) << kept.description();
    mzComPtrT<mzIUnknown> keptObject;
    ASSERT_EQ(kept.result.getObject(&keptObject), 0u);
    mzComPtrT<mzIDispatch> checkinObject;
    checkinObject.queryAssign(keptObject.get());
    ASSERT_TRUE(checkinObject);

    // GetCustomParameters answers 4, which cannot become the expected object, so the proxy throws.
    EXPECT_EQ(thrownBy([&] { checkin->GetCustomParameters(); }).description,
              "Error convert return value in method 'GetCustomParameters'");
    // The script answers Array("e1", 5); the number becomes an empty string, but the list still
    // has two entries.
    stringListT errors;
    checkin->GetErrors(errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].toStdString(), "e1");
    EXPECT_EQ(errors[1].toStdString(), "");
    EXPECT_EQ(checkin->GetErrors().size(), 2);
    // The bools reach the script as int 1 and int 0. Only the last two log lines are compared
    // because construction may already have called the Checkin.
    EXPECT_EQ(checkin->Execute(true), 1);
    EXPECT_EQ(checkin->Execute(false), 1);
    linesT lines = scriptCalls(checkinObject);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(linesT(lines.end() - 2, lines.end()), (linesT{"Execute/1(int:1)", "Execute/1(int:0)"}));

    // Scripts call the check-in by name; a document must be a document.
    mzComPtrT<mzIDispatch> held(static_cast<mzIDispatch*>(checkin.release()));
    // An empty argument is accepted as "no document" and forwarded to the script as empty.
    byNameS none = callByName(held.get(), "SetCadDocument", listOf({mzComVariantC()}));
    ASSERT_EQ(none.rc, 0u) << none.description();
    EXPECT_EQ(scriptCalls(checkinObject).back(), "SetCadDocument/1(empty)");
    // An object whose type is cadAttributeC is refused, so the call fails with a nonzero code.
    byNameS other = callByName(held.get(), "SetCadDocument",
                               listOf({mzComVariantC(typedScriptObject("cadAttributeC"))}));
    EXPECT_NE(other.rc, 0u);
}

TEST(NativeCheckin, WithoutTheFactoryItsConstructionThrows) {
    // With the factory interface refused, the constructor has no factory to call, and it throws
    // this text.
    enginetest::refuseInterface("iface.cadobjectfactory");
    exceptionTextS failed = thrownBy([] { cadNativeCheckinC checkin; });
    EXPECT_EQ(failed.description, "Call on NULL object");
}

}  // namespace
