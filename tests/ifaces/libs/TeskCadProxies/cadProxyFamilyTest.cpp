// The family's shared parts: the proxy exception, call stubs without an
// object and a proxy exception leaving a stub, the bool argument of the
// typed calls, the conversions between variants, dispatches and proxies,
// ProxyPtrT::queryFrom, native value types and the matrix, and the classes'
// registration at start-up.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "TeskCadXchg.h"
#include "cadException.h"
#include "cadNativeTypes.h"
#include "cadProxyClasses.h"
#include "mzComDataStream.h"
#include "mzComEngine.h"
#include "metaTestHelpers.h"
#include "nativeObjects.h"
#include "scriptObjects.h"
#include "tesk/engineService.h"
#include "standin/xchgStandIn.h"

using namespace proxiestest;

namespace {

// Checks the shared machinery under every proxy class: the cadExceptionC value type, the method
// tables whose stubs both report types and make calls, the conversions between variants, dispatch
// interfaces, native pointers and proxies, the native value types and the 4x4 matrix, and the
// class records known after the server starts. A stub called with a null target only fills its
// type list. Called with an object, it converts its arguments and sets a result, and a
// cadExceptionC thrown there stops the lookup by name. Two tests read the engine's call log
// through exported test functions to see which registrations were made. The last test checks every
// registered class against a table of parents, method names in table order and, where the table
// asks, argument counts.
TEST(CadException, ConstructorsAndCopiesKeepCodeSourceAndMessage) {
    // Each case pairs one constructor form with the code and source that form must give. The
    // message is always "Not Implemented".
    struct caseS {
        const char* label;
        cadExceptionC made;
        int code;
        const char* source;
    };
    // Given only a message, an exception gets code -1 and source "Proxies". Given a source and a
    // message, it keeps that source but still gets code -1.
    const caseS cases[] = {
        {"message alone", cadExceptionC(mzComStringC("Not Implemented")), -1, "Proxies"},
        {"source and message", cadExceptionC(mzComStringC("Feature"), mzComStringC("Not Implemented")), -1, "Feature"},
        {"all three", cadExceptionC(7, mzComStringC("Feature"), mzComStringC("Not Implemented")), 7, "Feature"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.label);
        // The copy outlives the exception it was made from.
        auto original = std::make_unique<cadExceptionC>(c.made);
        cadExceptionC copy(*original);
        original.reset();
        EXPECT_EQ(copy.code(), c.code);
        EXPECT_EQ(copy.source().toStdString(), c.source);
        EXPECT_EQ(copy.message().toStdString(), "Not Implemented");
        // The object assigned to starts with different content, so assignment must replace both
        // the code and the message.
        cadExceptionC assigned(mzComStringC("other"));
        assigned = copy;
        EXPECT_EQ(assigned.code(), c.code);
        EXPECT_EQ(assigned.message().toStdString(), "Not Implemented");
    }
}

// SetProperty is found in cadDialogC's table and its stub is called with no object and no
// arguments. It must set only its type list.
TEST(FamilyStubs, WithoutAnObjectAStubOnlyFillsItsTypeRecord) {
    // The table has no length. Its last entry has a null name, and the search loop stops there.
    const proxyMethodEntryS* entry = cadDialogC::classInfo().methods;
    while (entry->name && std::string(entry->name) != "SetProperty") ++entry;
    // A null name here means no entry was called SetProperty.
    ASSERT_NE(entry->name, nullptr);
    proxyAutoParaListC noArguments;  // a stub that read them would throw
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    // Only the null target marks this as a type query. The stub returns after filling types and
    // never reads the arguments.
    entry->stub(nullptr, noArguments, result, types, false);
    ASSERT_NE(types, nullptr);
    // The list begins with the result type and then gives the parameter types, each one as its
    // pointer type: an int result, then a string and a variant. A null entry ends the list.
    EXPECT_EQ(*types[0], typeid(int*));
    EXPECT_EQ(*types[1], typeid(mzComStringC*));
    EXPECT_EQ(*types[2], typeid(mzComVariantC*));
    EXPECT_EQ(types[3], nullptr);
    // A type query leaves the result empty.
    EXPECT_TRUE(result.value.isEmpty());
}

// A class whose name "Pick" has two candidates: the first throws the proxy
// exception while it converts its argument.
class pickerC : public familyInterfaceT<pickerC, proxyObjectC> {
public:
    // The table this returns has two "Pick" entries with the same argument count, which makes the
    // lookup choose between two candidates.
    static const proxyClassInfoS& classInfo();
    // Hands out the dispatch of this native object, the same one holdAsDispatch shows to callers
    // by name.
    mzIDispatchC GetDispatch() { return nativeDispatchOf(this); }
    // Set only by recordingStub, so it stays false unless the second candidate is called.
    bool secondTried = false;
};

// Like every stub, it fills its type list first and returns at once when asked for types only.
// With an object, it reads argument 0 and then throws, as if the conversion had failed.
void throwingStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int, mzComVariantC>();
    if (!target) return;
    arguments.arg(0);
    throw cadExceptionC(mzComStringC("Unknown Dispatch Type"));
}

// It marks the picker and gives the result int 1. With a null target it only reports its types.
void recordingStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int, mzComVariantC>();
    if (!target) return;
    // The target is treated as a proxyObjectC pointer, so the cast goes through proxyObjectC
    // before stepping down to pickerC, which applies any base offset.
    static_cast<pickerC*>(static_cast<proxyObjectC*>(target))->secondTried = true;
    result.setInt(1);
}

// The throwing entry comes first, so the lookup reaches it before the recording one.
// familyTableEnd supplies the null-name end entry.
const proxyClassInfoS& pickerC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        {"Pick", proxyKindCall, 1, &throwingStub},
        {"Pick", proxyKindCall, 1, &recordingStub},
        familyTableEnd,
    };
    // Built once on first use and named "pickerC", with proxyObjectC as its parent.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("pickerC", methods);
    return info;
}

// Shows that a proxy exception thrown while the first "Pick" candidate converts its argument is
// not treated as a mismatch. It fails the whole call.
TEST(FamilyStubs, AProxyExceptionInAStubEndsTheLookupAsAnUnhandledException) {
    auto* picker = new pickerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(picker);
    // One int argument matches both candidates by count, so the first candidate is tried.
    byNameS c = callByName(held.get(), "Pick", listOf({mzComVariantC(1)}));
    EXPECT_NE(c.rc, 0u);
    // The lookup ended at the exception and never moved on to the second candidate.
    EXPECT_FALSE(picker->secondTried);
    EXPECT_NE(c.description().find("unhandled exception"), std::string::npos) << c.description();
}

// dispatchCallT converts a bool argument to the int 0 or 1, and converts the script's int result
// to int, bool or double as the call's signature asks.
TEST(DispatchCalls, ABoolTravelsAsTheIntZeroOrOneAndResultsConvert) {
    mzComPtrT<mzIDispatch> script = scriptObject(
        L"Class Flags\n"
        L"  Public Function Flag(b)\n"
        L"    Flag = 4\n"
        L"  End Function\n"
        L"  Public Function Four()\n"
        L"    Four = CLng(4)\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Flags");
    mzIDispatchC target(script);
    int answer = -1;
    // The script logs the int it receives, 1 here and 0 in the next call, and both calls return 4
    // into answer.
    EXPECT_EQ(dispatchCallT<int(bool)>(target, mzComStringC("Flag"), 1, answer, true), 0u);
    EXPECT_EQ(dispatchCallT<int(bool)>(target, mzComStringC("Flag"), 1, answer, false), 0u);
    EXPECT_EQ(answer, 4);
    // bool and double results are read converting.
    bool flag = false;
    double number = 0;
    // Four returns the long 4. Read as bool, any value other than zero gives true.
    EXPECT_EQ(dispatchCallT<bool()>(target, mzComStringC("Four"), 1, flag), 0u);
    EXPECT_EQ(dispatchCallT<double()>(target, mzComStringC("Four"), 1, number), 0u);
    // Each call leaves one line, so the bool arguments show as int:1 and int:0 and the two Four
    // calls show no arguments.
    EXPECT_EQ(scriptCalls(script), (std::vector<std::string>{"Flag/1(int:1)", "Flag/1(int:0)", "Four/1()", "Four/1()"}));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 4.0);
}

// A script object without members of its own.
mzComPtrT<mzIDispatch> plainScriptObject() { return scriptObject(L"Class Plain\nEnd Class\n", L"New Plain"); }

// dispatchFromVariant gives a dispatch only for a variant holding a real object, either directly
// or through a script symbol reference. variantFromDispatch and variantFromProxy give the empty
// value for null input.
TEST(SharedConversions, DispatchesVariantsAndProxies) {
    mzComPtrT<mzIDispatch> object = plainScriptObject();
    ASSERT_TRUE(object);

    // The empty value, an int and an object variant holding null all give a null dispatch.
    EXPECT_FALSE(dispatchFromVariant(mzComVariantC()));
    EXPECT_FALSE(dispatchFromVariant(mzComVariantC(5)));
    EXPECT_FALSE(dispatchFromVariant(mzComVariantC(static_cast<mzIUnknown*>(nullptr))));
    // Compared by identity, the dispatch found is the object itself.
    EXPECT_EQ(identityOf(dispatchFromVariant(mzComVariantC(object)).get()), identityOf(object.get()));
    // A bound script variable holding the object.
    mzComPtrT<mzScriptSymbolRefI> symbol;
    // The reference is created around a variant that holds the object.
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(object), symbol), 0u);
    mzComVariantC result;
    mzComPtrT<mzIException> ignored;
    // This call on the reference must succeed before the reference is passed to
    // dispatchFromVariant.
    ASSERT_EQ(symbol->invokeByName(mzComStringC("flags"), 4, listOf({mzComVariantC(1)}), result, ignored), 0u);
    // Passed the reference, dispatchFromVariant reaches through it to the object it holds.
    EXPECT_EQ(identityOf(dispatchFromVariant(mzComVariantC(symbol)).get()), identityOf(object.get()));

    // A null dispatch gives the empty value, not an object variant holding null.
    EXPECT_TRUE(variantFromDispatch(mzIDispatchC()).isEmpty());
    EXPECT_EQ(identityOf(variantFromDispatch(mzIDispatchC(object))), identityOf(object.get()));
    // A null proxy also gives the empty value.
    EXPECT_TRUE(variantFromProxy(ProxyPtrT<cadStartInfoC>()).isEmpty());
}

// Creating a component by an unknown name gives null, sets no last exception and adds no log
// record. A known name is then created, which shows that the failure comes from the name alone.
TEST(SharedConversions, AComponentThatCannotBeCreatedGivesNullAndNoReport) {
    // The log is counted before the call, so only records that the failed creation might add are
    // compared.
    const std::size_t recordsBefore = enginetest::logRecords().size();
    EXPECT_FALSE(createComponentDispatch(mzComStringC("no.such.component")));
    EXPECT_FALSE(mzComGetLastException());
    EXPECT_EQ(enginetest::logRecords().size(), recordsBefore);
    EXPECT_TRUE(createComponentDispatch(mzComStringC("iface.cadassistdlgmgr")));
}

// getNativeProxyObject maps the native pointer interface back to the proxyObjectC base of the
// object behind it. Script objects do not offer that interface.
TEST(SharedConversions, TheNativeObjectIsFoundOnlyBehindObjectsOfThisLibrary) {
    auto* info = new nativeStartInfoC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(info);
    mzComPtrT<mzIComNativePointer> native;
    // The held native object answers the query for the native pointer interface.
    ASSERT_EQ(native.queryAssign(held.get()), 0u);
    // The pointer given back is the object's proxyObjectC base, compared after the same cast.
    EXPECT_EQ(getNativeProxyObject(native.get()), static_cast<proxyObjectC*>(info));
    // A null native pointer gives null.
    EXPECT_EQ(getNativeProxyObject(nullptr), nullptr);
    // A script object has no native pointer at all.
    mzComPtrT<mzIDispatch> script = plainScriptObject();
    ASSERT_TRUE(script);
    EXPECT_NE(native.queryAssign(script.get()), 0u);
}

// A script meta object that notes how its node is asked for.
class askedMetaC final : public prxMetaBaseI {
public:
    // The handle this object hands back when asked for its node. Tests compare it only for
    // equality.
    metaNodeH node = reinterpret_cast<metaNodeH>(0x5a50);
    // One entry for each call of getMetaTreePtr, holding the mode it was asked with.
    std::vector<int> modes;
    // It refuses every interface, and its reference counting never deletes, so it can live on the
    // stack of a test.
    unsigned QueryInterface(const mzIIDS&, mzIUnknown**) override { return 1; }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // It records the mode and writes the node only when an output pointer is given. It always
    // reports success, even when the node is null.
    unsigned getMetaTreePtr(metaNodeH* out, int mode) override {
        modes.push_back(mode);
        if (out) *out = node;
        return 0;
    }
    // Setting a node always fails, and the tests never call it.
    unsigned setMetaTreePtr(metaNodeH, int) override { return 1; }
};

// getMetaTreePtr asks the meta object for its node once, with mode 0. When the node it gets is
// null, the result tests false even though the call succeeded.
TEST(SharedConversions, TheMetaTreePointerIsTheNodeOfTheScriptMetaObject) {
    askedMetaC asked;
    EXPECT_EQ(getMetaTreePtr(&asked).node(), asked.node);
    // Exactly one request was made, and it used mode 0.
    EXPECT_EQ(asked.modes, (std::vector<int>{0}));
    asked.node = nullptr;
    EXPECT_FALSE(getMetaTreePtr(&asked));

    // The engine's meta object made on a node gives that node back.
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    // Mode 0 again. The engine's meta object made on the PART node must hand that same node back.
    mzIDispatchC object = TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0);
    ASSERT_TRUE(object);
    mzComPtrT<prxMetaBaseI> meta;
    // The engine's object offers prxMetaBaseI, the interface getMetaTreePtr reads.
    ASSERT_EQ(meta.queryAssign(object.get()), 0u);
    EXPECT_EQ(getMetaTreePtr(meta.get()), tree.getTreePtr());
}

// proxyArgToVariantArray turns an argument into a list. It takes a list directly, and an object
// whose default member gives a list. Every other value throws proxyAutoTypeCastExceptionC, whether
// converting or not.
TEST(SharedConversions, AListArgumentIsAListAfterTheDefaultMembers) {
    // A script object whose default member is a list.
    mzComPtrT<mzIDispatch> listing = scriptObject(
        L"Class Listing\n"
        L"  Public Default Function Items()\n"
        L"    Items = Array(1, \"b\")\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Listing");
    ASSERT_TRUE(listing);
    // Each case gives a value, whether it may be taken as a list, and the entries expected when it
    // is.
    struct caseS {
        const char* label;
        mzComVariantC value;
        bool taken;
        std::vector<std::string> list;
    };
    // The service converts nothing else to a list: both passes agree.
    const caseS cases[] = {
        {"a list", mzComVariantC(listOf({mzComVariantC(2), mzComVariantC("a")})), true, {"int:2", "string:a"}},
        {"an empty list", mzComVariantC(listOf({})), true, {}},
        {"an object giving a list", mzComVariantC(listing), true, {"int:1", "string:b"}},
        {"an int", mzComVariantC(5), false, {}},
        {"a string", mzComVariantC("a,b"), false, {}},
        {"the empty value", mzComVariantC(), false, {}},
        {"an object value without object", mzComVariantC(static_cast<mzIUnknown*>(nullptr)), false, {}},
    };
    // Every case runs twice, strict and converting, and both runs must agree.
    for (const caseS& c : cases) {
        for (bool convert : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (convert ? ", converting" : ", strict"));
            // The argument is built from a copy of the case's value, so one run cannot change what
            // the next run gets.
            proxyAutoTypeCastC argument{mzComVariantC(c.value)};
            if (c.taken) {
                // Entries are compared as "type:value" texts, in order. The empty list gives no
                // entries.
                EXPECT_EQ(describeAll(proxyArgToVariantArray(argument, convert)), c.list);
            } else {
                EXPECT_THROW(proxyArgToVariantArray(argument, convert), proxyAutoTypeCastExceptionC);
            }
        }
    }
}

// queryFrom takes a reference only when a native object of the pointer's own class is behind the
// dispatch. Otherwise the pointer becomes empty, and the reference count shows that nothing leaks.
TEST(ProxyPointers, QueryFromFindsOnlyANativeObjectOfTheClass) {
    bool destroyed = false;
    auto* info = new nativeStartInfoC(&destroyed);
    // The pointer holds the only reference to the new object, which sets destroyed when it is
    // deleted.
    ProxyPtrT<cadStartInfoC> pointer(info);
    // Given the object it holds as its only reference, it keeps it alive.
    pointer.queryFrom(static_cast<mzIDispatch*>(info));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(pointer.get(), info);
    // The count is still 1, so the reference queryFrom took and the one it let go of balance out.
    EXPECT_EQ(info->refCount(), 1);

    ProxyPtrT<cadProxyInfoC> other;
    // cadStartInfoC and cadProxyInfoC are different classes, so the query finds nothing here.
    other.queryFrom(static_cast<mzIDispatch*>(info));  // a native object of another class
    EXPECT_FALSE(other);
    ProxyPtrT<cadStartInfoC> fromScript;
    // A script object has no native object behind it, so the pointer stays empty.
    fromScript.queryFrom(plainScriptObject());
    EXPECT_FALSE(fromScript);
    fromScript.queryFrom(nullptr);
    EXPECT_FALSE(fromScript);
    // Dropping the only reference deletes the object, which shows that no extra reference was kept
    // along the way.
    pointer.reset();
    EXPECT_TRUE(destroyed);
}

// A native value type of the test: two ints.
struct pairValueS {
    // Both fields start at 0, which is the value the record's create gives when it has no source.
    int a = 0, b = 0;
};

// The record's entries, in order: typeId, left 0 for registration to fill in, the value's size,
// the name function, create, copy into an existing value, delete, read and write. read only
// reports whether the stream is fine, and write always succeeds. Neither moves any data.
mzComNativeTypeS pairRecord() {
    return mzComNativeTypeS{
        0,
        int32_t(sizeof(pairValueS)),
        [](mzComStringC& out) { out = mzComStringC("proxiestest.pair"); },
        [](const void* source) -> void* {
            // With a source the value is copied; without one it is default-constructed as {0, 0}.
            return source ? new pairValueS(*static_cast<const pairValueS*>(source)) : new pairValueS();
        },
        [](const void* source, void* target) {
            *static_cast<pairValueS*>(target) = *static_cast<const pairValueS*>(source);
        },
        [](void* value) { delete static_cast<pairValueS*>(value); },
        [](void*, mzComDataStreamC& stream) { return stream.isOk(); },
        [](const void*, mzComDataStreamC&) { return true; },
    };
}

// Collects the text of every "registerNativeType" entry in the engine's call log, in the order the
// calls were made.
std::vector<std::string> registrationLines() {
    std::vector<std::string> lines;
    auto count = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    // When the count function is not exported, n is 0 and nothing is read.
    for (int i = 0, n = count ? count() : 0; i < n; ++i) {
        tcEngineCallS c{};
        // The first entry that cannot be read ends the scan, and the entries collected so far are
        // kept.
        if (call(i, &c) != 0) break;
        if (std::string(c.operation) != "registerNativeType") continue;
        std::string text;
        // Each wide character is narrowed by a cast, which leaves ASCII names and digits such as
        // "proxiestest.pair|7" as they are.
        for (const wchar_t* p = c.text; p && *p; ++p) text += char(*p);
        lines.push_back(text);
    }
    return lines;
}

// Registration gives one ID per type name. Two records with the same name get the same ID, and a
// record named like vectorC3d<double> gets the vector's ID. A value of the type survives a
// variant, an object wrapper and a trip through a script.
TEST(NativeValues, ARegisteredTypeGetsOneIdPerNameAndItsValuesTravel) {
    mzComNativeTypeS first = pairRecord(), second = pairRecord();
    // nativeTypeId registers the record and writes the ID it gets into typeId.
    mzComVariantC::nativeTypeId(first);
    mzComVariantC::nativeTypeId(second);
    ASSERT_NE(first.typeId, 0u);
    EXPECT_EQ(second.typeId, first.typeId);
    const std::string line = "proxiestest.pair|" + std::to_string(first.typeId);
    // Both registrations reach the engine, and both carry the same name and the same ID.
    EXPECT_EQ(registrationLines(), (std::vector<std::string>{line, line}));

    // The vector's name gets the vector's ID.
    mzNativeTypeId vectorId = 0;
    // This overload gives the ID already held for the vector type, for comparison below.
    ASSERT_EQ(mzComVariantC::nativeTypeId(&vectorId), 0u);
    mzComNativeTypeS vector = pairRecord();
    // Only the name and the size change. An ID equal to the vector's shows that the ID follows the
    // name and not the rest of the record.
    vector.typeName = [](mzComStringC& out) { mzComTypeName(typeid(vectorC3d<double>), out); };
    vector.size = int32_t(sizeof(vectorC3d<double>));
    mzComVariantC::nativeTypeId(vector);
    EXPECT_EQ(vector.typeId, vectorId);

    const pairValueS value{3, -4};
    // The variant holds a copy of value under the pair's ID. getNativeValue copies it back out
    // when asked with the same ID.
    mzComVariantC held(first.typeId, &value);
    pairValueS back;
    ASSERT_EQ(held.getNativeValue(first.typeId, &back), 0u);
    EXPECT_EQ(back.a, 3);
    EXPECT_EQ(back.b, -4);
    // The object toObject makes of it gives the value back as its default
    // member.
    mzComPtrT<mzIUnknown> object;
    // toObject wraps the value in an object. The object must also be a dispatch, so that scripts
    // can call it.
    ASSERT_EQ(held.toObject(&object), 0u);
    mzComPtrT<mzIDispatch> dispatch;
    EXPECT_EQ(dispatch.queryAssign(object.get()), 0u);
    pairValueS resolved;
    // resolveValue reads the object's default member, which gives the native value again.
    ASSERT_EQ(mzComVariantC(object.get()).resolveValue().getNativeValue(first.typeId, &resolved), 0u);
    EXPECT_EQ(resolved.a, 3);
    EXPECT_EQ(resolved.b, -4);

    // Through a script and back it is the same object, still the value.
    mzComPtrT<mzIDispatch> echo = scriptObject(
        L"Class Echo\n"
        L"  Public Function Back(v)\n"
        L"    Set Back = v\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Echo");
    // The script's "Set Back = v" returns the object reference itself, so the same object comes
    // back.
    byNameS echoed = callByName(echo.get(), "Back", listOf({mzComVariantC(object.get())}));
    ASSERT_EQ(echoed.rc, 0u) << echoed.description();
    EXPECT_EQ(identityOf(echoed.result), identityOf(object.get()));
    pairValueS returned;
    ASSERT_EQ(echoed.result.resolveValue().getNativeValue(first.typeId, &returned), 0u);
    EXPECT_EQ(returned.a, 3);
    EXPECT_EQ(returned.b, -4);
}

// The matrix record is named "matrixC4x4<double>" and is 128 bytes, which is 16 doubles of 8 bytes
// each. create with no source gives all zeros. write streams the 16 elements in storage order, and
// read fails when fewer than 16 are there.
TEST(NativeValues, TheMatrixStreamsItsSixteenDoublesAndDefaultsToZero) {
    const mzComNativeTypeS& record = matrixNativeType();
    EXPECT_EQ(record.size, 128);
    mzComStringC name;
    record.typeName(name);
    EXPECT_EQ(name.toStdString(), "matrixC4x4<double>");
    EXPECT_NE(matrixTypeId(), 0u);

    // The unique_ptr deletes the value that create made.
    std::unique_ptr<matrixC4x4<double>> zero(static_cast<matrixC4x4<double>*>(record.create(nullptr)));
    for (double element : zero->m) EXPECT_EQ(element, 0.0);

    matrixC4x4<double> source;
    // The elements are i + 0.5, so element 0 is 0.5 and element 15 is 15.5. No element is 0, so a
    // slot left unwritten would show.
    for (int i = 0; i < 16; ++i) source.m[i] = i + 0.5;
    mzComDataStreamC written;
    EXPECT_TRUE(record.write(&source, written));
    // Reading starts from a new stream over the written bytes.
    mzComDataStreamC reading(written.content());
    std::vector<double> order;
    for (int i = 0; i < 16; ++i) {
        double element = -1;
        reading >> element;
        order.push_back(element);
    }
    // The elements come out as doubles in storage order, with nothing before them.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(order[std::size_t(i)], i + 0.5);

    mzComDataStreamC again(written.content());
    matrixC4x4<double> copy;
    EXPECT_TRUE(record.read(&copy, again));
    // read fills the matrix. Its last element equals 15 + 0.5.
    EXPECT_EQ(copy.m[15], 15.5);

    mzComDataStreamC shorter;
    // Only 15 doubles are written, one short of the matrix.
    for (int i = 0; i < 15; ++i) shorter << double(i);
    mzComDataStreamC fewer(shorter.content());
    matrixC4x4<double> partial;
    // The sixteenth read finds nothing, and read reports failure.
    EXPECT_FALSE(record.read(&partial, fewer));
}

// Once the server starts, every class has a record with one parent, and its methods in table order
// are all of the call kind. No class can be created by the factory. The number of records reported
// must equal the number of rows here.
TEST(Registration, TheClassesAreKnownToTheFactoryAfterStartUpWithParentsAndTables) {
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngineRemote(engine), 0u);
    // The server must start before the factory is asked about any class.
    ASSERT_EQ(mzComStartServer(0), 0u);
    // One row per class: its name, its direct parent, and its methods in table order. A method
    // written as "Name/n" also checks the argument count.
    struct classS {
        const char* name;
        const char* parent;
        std::vector<std::string> methods;
    };
    const classS classes[] = {
        {"cadDialogManagerC", "proxyObjectC",
         {"GetCountDialogs", "HasDialog", "CreateDialog", "CreateToolDialog", "GetDialogNames"}},
        {"cadDialogC", "proxyObjectC",
         {"CanLockUI", "LockUI", "UnlockUI", "CanShowModal", "CanShowModeless", "IsConfiguring", "BeginConfigure",
          "EndConfigure", "GetProperty", "SetProperty", "Show", "ShowModal"}},
        {"cadDialogCallbackC", "proxyObjectC", {"OnNotify"}},
        {"cadStartInfoC", "proxyObjectC",
         {"GetProxyName", "SetProxyName", "GetConfigurationName", "SetConfigurationName", "GetRequestLevel",
          "SetRequestLevel", "GetCadStartupCommand", "SetCadStartupCommand", "GetCadStartupParameters",
          "SetCadStartupParameters", "GetCadWorkingDirectory", "SetCadWorkingDirectory", "GetCadTimeout",
          "SetCadTimeout", "GetEnhancedProperties", "SetEnhancedProperties"}},
        {"cadProxyInfoC", "proxyObjectC",
         {"GetProxyName", "GetCountProxyPackages", "GetProxyPackages", "GetProxyPackage", "LoadProxyPackages",
          "GetCadName", "GetCountExtensions", "GetExtensions", "GetExtension", "GetCountExportFormats",
          "GetExportFormats", "GetExportFormat", "GetExportOptions", "GetCountImportFormats", "GetImportFormats",
          "GetImportFormat", "GetImportOptions", "GetImportVisible", "GetCountStartConfigurations",
          "GetStartConfigurations", "GetStartConfiguration", "GetDefaultStartConfiguration",
          "HasStartConfiguration"}},
        {"cadScriptingRootC", "proxyObjectC",
         {"GetConstantFactory/0", "GetObjectFactory/0", "GetAttributeUtils/0", "GetDialogManager/0",
          "GetExportManager/0", "GetSelectionManager/0", "GetOptionManager/0", "GetCommandManager/0",
          "GetEventManager/0", "GetCadUniqueIdentifier/0", "GetCadProcessId/0", "GetCadName/0", "GetCadState/0",
          "Configure/1", "HasFileExtension/1", "GetFileExtension/1", "GetFileExtensions/1", "HasActiveDocument/0",
          "GetActiveDocumentName/0", "GetActiveDocument/0", "IsDocumentExisting/1", "IsDocumentOpened/1",
          "GetDocuments/0", "GetDocumentByName/1", "OpenDocument/1", "OpenDocument/2", "CloseDocument/1",
          "CloseAllDocuments/0", "GetActiveWindow/0", "GetWindows/0", "GetDocumentByWindow/1",
          "GetWindowByDocument/1", "CreateDocumentWindow/4", "GetRunningProcesses/0", "Terminate/0",
          "CreateRepresentationName/3"}},
        {"cadCommandManagerC", "proxyObjectC",
         {"RegisterCommand/2", "UnregisterCommand/2", "HasCommand/2", "GetCommand/2", "GetRegisteredCommandNames/1"}},
        {"cadCommandC", "proxyObjectC",
         {"Clone", "Reset", "GetName", "SetName", "AddParameterName", "GetParameterNames", "HasParameter",
          "GetParameter", "SetParameter", "AddResultName", "GetResultNames", "HasResult", "GetResult", "SetResult",
          "Execute", "MergeOptions"}},
        {"cadEventManagerC", "proxyObjectC",
         {"GetCountEvents", "GetEvent", "RegisterEvent", "UnregisterEvent", "DisableEvent", "EnableEvent",
          "DisableAllEvents", "EnableAllEvents", "RegisterCadOptions", "UnregisterCadOptions"}},
        {"cadEventC", "proxyObjectC",
         {"IsEnabled", "Enable", "Disable", "GetCountSubscriptions", "AddSubscription/2", "RemoveSubscription/1"}},
        {"cadOptionManagerC", "proxyObjectC",
         {"GetConfigKey", "SetConfigKey", "SetCadCallback", "GetStringOption", "GetIntegerOption", "GetDoubleOption",
          "GetBooleanOption", "SetStringOption", "SetIntegerOption", "SetDoubleOption", "SetBooleanOption",
          "GetOptionCollection", "GetStringCreationOption", "GetIntegerCreationOption", "GetDoubleCreationOption",
          "GetBooleanCreationOption", "InitCreationOptions", "RegisterOptionsProvider", "UnregisterOptionsProvider",
          "GetOptionsProviders", "GetOptionsProvider"}},
        {"cadOptionsProviderC", "proxyObjectC",
         {"AddBooleanOption/5", "GetOptionNames", "GetOptionMetaData", "GetSectionKey", "SetSectionKey", "HasOption",
          "GetStringOption", "GetIntegerOption", "GetDoubleOption", "GetBooleanOption", "SetStringOption",
          "SetIntegerOption", "SetDoubleOption", "SetBooleanOption"}},
        {"cadOptionCallbackC", "proxyObjectC",
         {"HasOption", "GetStringOption", "GetIntegerOption", "GetDoubleOption", "GetBooleanOption",
          "SetStringOption", "SetIntegerOption", "SetDoubleOption", "SetBooleanOption"}},
        {"cadExportManagerC", "proxyObjectC",
         {"GetCountHistoryEntries/1", "HasHistoryEntry/2", "GetHistoryEntries/1", "GetHistoryEntry/2",
          "AddHistoryEntry/5", "RemoveHistoryEntry/2", "GetExportMode/1", "SetExportMode/2", "AddCallbackHandler/6",
          "RemoveCallbackHandler/3", "AddCadExportHandler/7", "RemoveCadExportHandler/5", "RegisterCadInstance/2",
          "UnregisterCadInstance/1"}},
        {"cadExportHistoryEntryC", "proxyObjectC",
         {"GetName", "GetDisplayName", "GetMetaFileName", "GetFormat", "GetSubFormat", "GetOptions"}},
        {"cadWindowC", "proxyObjectC",
         {"GetScriptingRoot", "IsValid", "Close", "Raise", "GetWindowType", "GetX", "GetY", "GetWidth", "GetHeight"}},
        {"cadDocumentWindowC", "cadWindowC",
         {"GetDocument", "GetActiveRepresentation", "SetActiveRepresentation/1", "Activate"}},
        {"cadApplicationWindowC", "cadWindowC", {}},
        {"cadManagerC", "proxyObjectC",
         {"GetCadInstances/0", "GetCadInstancesReqLevel/1", "GetCadInstancesByCadName/1",
          "GetCadInstancesByCadNameReqLevel/2", "GetCadInstanceByCadIdentifier/1", "GetProxyInfos/0",
          "GetProxyInfo/1", "GetExportFormats/0", "GetImportFormats/0", "LoadProxyPackages/0",
          "LoadProxyPackages/1", "GetCadStartInfos/0", "GetCadStartInfosByCadName/1", "GetSpecificCadStartInfo/2",
          "GetDefaultCadStartInfo/1", "StartCadInstance/1", "TerminateCadInstance/1", "TerminateCadInstance/2",
          "StartCadInstanceExclusive/2", "TerminateCadInstanceExclusive/2", "TerminatecadInstanceExclusive/3",
          "AcquireCadInstance/2", "ReleaseCadInstance/2", "AcquireCadInstanceByCadIdentifier/2",
          "AcquireCadInstanceByCadName/3", "CreateCadStartInfo/0", "CreateCadStartInfoFromTemplate/2"}},
        {"cadObjectFactoryC", "proxyObjectC",
         {"RegisterBuilder/3", "RegisterBuilder/2", "UnregisterBuilder/2", "UnregisterBuilder/1",
          "GetBuilderNames/1", "GetBuilderNames/0", "Build/1", "CreateInProcessObject/1", "GetInProcessObject/1"}},
        {"cadObjectBuilderC", "proxyObjectC", {"Build/0"}},
        {"cadNativeCheckinC", "proxyObjectC",
         {"BindToCad", "BindToScriptingRoot", "SetCadDocument", "GetCadDocumentName", "SetCadDocumentName",
          "GetModelDefinitionName", "SetModelDefinitionName", "GetOutputFileName", "SetOutputFileName",
          "GetTemporaryFilesDirectory", "SetTemporaryFilesDirectory", "GetCustomParameters", "SetCustomParameters",
          "GetErrors", "Execute/1"}},
        {"cadConstantFactoryC", "proxyObjectC",
         {"GetAttributeClassConstant", "GetAttributeTypeConstant", "GetFeatureStatusConstant", "GetModelTypeConstant",
          "GetRepresentationTypeConstant", "GetAttributeClasses", "GetAttributeTypes", "GetFeatureStates",
          "GetModelTypes", "GetRepresentationTypes"}},
        {"cadAttributeUtilsC", "proxyObjectC",
         {"GetAttributes/1", "GetAttributesRecursive/1", "GetAttributesFiltered/3", "GetAttributesFilteredRecursive/3",
          "GetAttributesFiltered/4", "GetAttributesFilteredRecursive/4", "GetAttributesByName/2",
          "GetAttributesByNameRecursive/2", "GetAttributesByNameFiltered/4", "GetAttributesByNameFilteredRecursive/4",
          "GetAttributesByNameFiltered/5", "GetAttributesByNameFilteredRecursive/5",
          "GetModelRepresentationAttributesCombined/3"}},
        {"cadDistanceAnalysisC", "proxyObjectC", {"GetDistanceBetween/2", "GetOrthogonalDistanceBetween/2"}},
        {"cadObjectC", "proxyObjectC",
         {"GetScriptingRoot/0", "ToString/0", "IsValid/0", "GetObjectType/0", "GetName/0", "GetAttributes/0",
          "GetAttributesFilteredByFlags/3", "GetAttributesFilteredByName/1", "AddAttribute/4", "AddAttribute/5"}},
        {"cadGeometryItemC", "cadObjectC", {"GetGeometryItemType"}},
        {"cadAttributeC", "cadObjectC", {"GetAttributeClass", "GetAttributeType", "IsReadOnly", "GetValue", "SetValue/1"}},
        {"cadDocumentC", "cadObjectC",
         {"GetFileName", "GetAuxiliaryFileNames", "GetRootModelDefinition", "GetModelDefinitionByName/1",
          "GetModelDefinitions", "IsModified", "Save", "SaveAs/1"}},
        {"cadEdgeC", "cadGeometryItemC", {"GetEdgeType", "GetFaces", "GetVertices"}},
        {"cadLineEdgeC", "cadEdgeC", {"GetEndPoint1", "GetEndPoint2"}},
        {"cadArcEdgeC", "cadEdgeC", {"GetOrigin", "GetAxis1", "GetAxis2", "GetAngle1", "GetAngle2", "GetRadius"}},
        {"cadUnknownEdgeC", "cadEdgeC", {}},
        {"cadFaceC", "cadGeometryItemC", {"GetFaceType", "GetEdges", "GetMesh"}},
        {"cadPlaneFaceC", "cadFaceC", {"GetOrigin", "GetNormal", "GetUDirection", "GetVDirection"}},
        {"cadCylinderFaceC", "cadFaceC",
         {"GetOrigin", "GetXDirection", "GetYDirection", "GetZDirection", "GetRadius", "GetLength", "GetOrientation"}},
        {"cadConeFaceC", "cadFaceC",
         {"GetOrigin", "GetXDirection", "GetYDirection", "GetZDirection", "GetRadius", "GetLength", "GetAngle",
          "GetOrientation"}},
        {"cadUnknownFaceC", "cadFaceC", {}},
        {"cadFeatureDefinitionC", "cadObjectC",
         {"GetFeatureType", "GetFeatureStatus", "IsGrouped", "GetGroupNames", "IsPatterned", "GetPatternNames",
          "GetOwner", "GetGeometry"}},
        {"cadAxisFeatureDefinitionC", "cadFeatureDefinitionC", {"GetPoint", "GetDirection"}},
        {"cadCsysFeatureDefinitionC", "cadFeatureDefinitionC", {"GetPosition"}},
        {"cadPlaneFeatureDefinitionC", "cadFeatureDefinitionC", {"GetNormal", "GetUDirection", "GetVDirection", "GetOffset"}},
        {"cadComponentFeatureDefinitionC", "cadFeatureDefinitionC",
         {"GetReferencedModel", "GetRepresentationName", "GetPosition"}},
        {"cadImportFeatureDefinitionC", "cadFeatureDefinitionC", {"GetSourceFileName", "GetSourceFormat", "GetPosition"}},
        {"cadGeometryC", "cadObjectC",
         {"GetGeometryType", "GetOwner", "GetItems", "GetVertices", "GetEdges", "GetFaces"}},
        {"cadFeatureDefinitionGeometryC", "cadGeometryC", {}},
        {"cadVertexC", "cadGeometryItemC", {"GetX", "GetY", "GetZ"}},
        {"cadModelDefinitionC", "cadObjectC",
         {"IsRootModel/0", "IsEmbedded/0", "GetDocument/0", "GetModelType/0", "GetDefaultRepresentationName/0",
          "GetDefaultRepresentation/0", "GetRepresentationByName/1", "GetRepresentations/0",
          "GetRepresentationsFiltered/5", "AddFamilyTableRepresentation/3"}},
        {"cadModelRepresentationC", "cadObjectC",
         {"GetFamilyTableMemberName/0", "GetLevelOfDetailName/0", "GetViewName/0", "GetRepresentationType/0",
          "IsGroupExisting/1", "CreateGroup/2", "DestroyGroup/1", "CanExportToFormat/1", "ExportToFile/3",
          "ExportToFiles/3", "Regenerate/0", "CreateAbsoluteCsys/2", "CreateAbsolutePlane/2", "CreateAbsoluteAxis/3",
          "CreateCsysOffsetPlane/4", "CreateCsysOffsetMetaFeatures/2", "CreateImportFeature/4", "GetOwner/0",
          "GetFeatures/0", "GetFeatureByName/1", "GetComponents/0", "SearchComponents/4", "GetGeometry/0"}},
        {"cadModelRepresentationGeometryC", "cadGeometryC", {}},
        {"cadSelectionC", "proxyObjectC",
         {"IsValid/0", "GetObjectType/0", "ToString/0", "GetContext/0", "SetContext/1", "GetComponentPathList/0",
          "GetComponentPath/0", "SetComponentPathList/1", "SetComponentPath/1", "GetObject/0", "SetObject/1",
          "GetPoint/0", "SetPoint/1", "SetHighlight/1", "GetComponentPathMatrix/0"}},
        {"cadSelectionFilterC", "proxyObjectC",
         {"GetName/0", "SetName/1", "GetFilterCallback/0", "SetFilterCallback/1", "Accepts/3"}},
        {"cadSelectionFilterCallbackC", "proxyObjectC", {"Accepts/3"}},
        {"cadSelectionContextC", "cadSelectionQueryFinishedC",
         {"GetName/0", "SetName/1", "GetFirstQueryName/0", "SetFirstQueryName/1", "GetWorkflowCallback/0",
          "SetWorkflowCallback/1", "GetContextFinishedCallback/0", "SetContextFinishedCallback/1",
          "GetCountSelectionQueries/0", "GetSelectionQueryByName/1", "GetSelectionQueryByIndex/1",
          "AddSelectionQuery/1", "RemoveSelectionQuery/1", "ClearSelectionQueries/0", "ClearSelections/0",
          "GetCountSelectionsByQuery/1", "GetCountSelectionsByQueryName/1", "GetSelectionsByQuery/1",
          "GetSelectionsByQueryName/1", "GetSelectionByQueryAndIndex/2", "GetSelectionByQueryNameAndIndex/2",
          "Execute/1"}},
        {"cadSelectionContextFinishedC", "proxyObjectC", {"OnContextFinished/3"}},
        {"cadSelectionWorkflowC", "proxyObjectC", {"EvaluateNextWorkflowItem/3"}},
        {"cadSelectionQueryC", "proxyObjectC",
         {"GetName/0", "SetName/1", "GetPromptText/0", "SetPromptText/1", "GetHelpText/0", "SetHelpText/1",
          "GetBaseType/0", "SetBaseType/1", "GetMinimumSelectionsRequired/0", "SetMinimumSelectionsRequired/1",
          "GetMaximumSelectionsRequired/0", "SetMaximumSelectionsRequired/1", "GetSelectionFilter/0",
          "SetSelectionFilter/1", "GetSelectionContext/0", "GetSelectionQueryCallback/0",
          "SetSelectionQueryCallback/1", "GetSelectionQueryFinishedCallback/0",
          "SetSelectionQueryFinishedCallback/1", "GetCountSelections/0", "GetSelectionByIndex/1", "GetSelections/0",
          "ClearSelections/0", "AddSelection/1", "Execute/1", "OnQueryCallbackFinished/2"}},
        {"cadSelectionQueryCallbackC", "proxyObjectC", {"Execute/2"}},
        {"cadSelectionQueryFinishedC", "proxyObjectC", {"OnQueryFinished/3"}},
        {"cadSelectionManagerC", "proxyObjectC",
         {"Reset/0", "CreateSelection/0", "CreateSelectionContext/0", "RegisterSelectionContext/1",
          "UnregisterSelectionContext/1", "HasSelectionContext/1", "GetSelectionContext/1", "CreateSelectionQuery/0",
          "RegisterSelectionQuery/1", "UnregisterSelectionQuery/1", "HasSelectionQuery/1", "GetSelectionQuery/1",
          "CreateSelectionFilter/0", "RegisterSelectionFilter/1", "UnregisterSelectionFilter/1",
          "HasSelectionFilter/1", "GetSelectionFilter/1", "GetSelectionQueryCallback/1", "GetPreselections/0",
          "ClearPreselections/0", "AddPreselection/1", "RemovePreselection/1", "ResultSucceeded/0",
          "ResultAborted/0", "ResultFailed/0"}},
    };
    // The number of classes reported must equal the number of rows, so no class can be left out of
    // this table unnoticed.
    std::size_t count = 0;
    TeskCadProxies::cadProxyClassInfoGetters(&count);
    EXPECT_EQ(count, std::size(classes));
    for (const classS& c : classes) {
        SCOPED_TRACE(c.name);
        const proxyClassInfoS* record = proxyFactory().findClass(mzComStringC(c.name));
        ASSERT_NE(record, nullptr);
        // Each class has exactly one base: the first entry is set and the second one ends the
        // list.
        ASSERT_NE(record->bases[0], nullptr);
        EXPECT_STREQ(record->bases[0]->className, c.parent);
        EXPECT_EQ(record->bases[1], nullptr);
        // inherits must hold for the direct parent and, through the chain, for proxyObjectC.
        // cadEdgeC, for instance, reaches it through cadGeometryItemC and cadObjectC.
        EXPECT_TRUE(proxyFactory().inherits(mzComStringC(c.name), mzComStringC(c.parent)));
        EXPECT_TRUE(proxyFactory().inherits(mzComStringC(c.name), mzComStringC("proxyObjectC")));
        // A name given with "/n" checks the argument count too.
        std::vector<std::string> names;
        std::size_t i = 0;
        // The table is read up to its null-name entry. A count is added only where the matching
        // row has "/". Any extra entry past the row's end gets no count and shows up as a
        // difference in the comparison below.
        for (const proxyMethodEntryS* e = record->methods; e->name; ++e, ++i) {
            const bool withCount = i < c.methods.size() && c.methods[i].find('/') != std::string::npos;
            names.push_back(std::string(e->name) + (withCount ? "/" + std::to_string(e->argc) : ""));
            // Every entry in every table is of the call kind.
            EXPECT_EQ(e->kind, int(proxyKindCall));
        }
        EXPECT_EQ(names, c.methods);
        // No record has a creatable name or a create function, so the factory cannot make any of
        // these classes on its own.
        EXPECT_EQ(record->creatableName, nullptr);
        EXPECT_EQ(record->create, nullptr);
    }
}

}  // namespace
