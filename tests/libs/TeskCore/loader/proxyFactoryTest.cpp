// The proxy factory: registration of class records with their bases, the
// look-ups by class name and creatable name, the ancestry test, the
// registration objects, and the factory as the engine's class factory
// (creation, shared instances, the class listing with its change counter,
// the registration's end at server stop and at unload).
#include "proxyFactory.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "moduleRegistry.h"
#include "mzComEngine.h"
#include "mzComServerState.h"
#include "proxyAutoTypeCast.h"
#include "proxyObject.h"
#include "proxyScriptModule.h"
#include "standin/classFactoryDriver.h"

using enginetest::engineCounter;

namespace {

// ---------------------------------------------------------------------------
// The stand-in engine's driver of registered class factories.

template <class F>
F driverExport(const char* name) {
    // Looks up a function of type F that the engine exports under name. Each caller treats a null
    // result as a missing export and returns its own marker instead.
    return enginetest::standInExport<F>(name);
}

// Asks the engine to create classId through its registered class factories, with an optional outer
// object. The value 99 marks a missing export, so it cannot be mistaken for the 0 or 1 the tests
// expect.
unsigned engineCreate(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) {
    auto create = driverExport<tcTestClassFactoryCreateF>("tcTestClassFactoryCreate");
    return create ? create(outer, &classId, cell) : 99;
}

// Has the engine build its class listing, passing withCounter as 1 or 0 to hand the factory a
// change counter or not. The value -100 marks a missing export.
int engineList(bool withCounter) {
    auto list = driverExport<tcTestClassFactoryListF>("tcTestClassFactoryList");
    return list ? list(withCounter ? 1 : 0) : -100;
}

// Reads the change counter that the engine handed to the factory in the last listing with a
// counter.
int engineChangeCounter() {
    auto counter = driverExport<tcTestClassFactoryCounterF>("tcTestClassFactoryCounter");
    return counter ? counter() : -100;
}

// Copies the entries of the latest listing in the engine's order. Entries whose fetch does not
// return 0 are skipped, and the vector is empty when either export is missing.
std::vector<tcListedClassS> engineListed() {
    std::vector<tcListedClassS> out;
    auto count = driverExport<tcTestClassFactoryListedCountF>("tcTestClassFactoryListedCount");
    auto listed = driverExport<tcTestClassFactoryListedF>("tcTestClassFactoryListed");
    if (!count || !listed) return out;
    for (int i = 0, n = count(); i < n; ++i) {
        tcListedClassS entry{};
        if (listed(i, &entry) == 0) out.push_back(entry);
    }
    return out;
}

// Binding the engine hands it the module's server-state block: the server
// is started from then on, until the last stop.
bool startServer() {
    // Binding must succeed and yield an engine before the server is started, because && skips
    // mzComStartServer when the earlier checks fail.
    mzComPtrT<mzIComEngine> engine;
    return mzComGetEngineRemote(engine) == 0 && engine && mzComStartServer(1) == 0;
}

// The ID's name array need not end with a null character, so counting stops at sizeof as well. For
// example, "Test.Leaf" gives 9 characters.
std::string idText(const mzIIDS& id) {
    size_t n = 0;
    while (n < sizeof id.name && id.name[n]) ++n;
    return std::string(id.name, n);
}

// ---------------------------------------------------------------------------
// Records: a chain leafC -> midC -> rootC, two unrelated classes with
// creatable names, and two records sharing one class name.

const proxyMethodEntryS noMethods[] = {{nullptr, 0, 0, nullptr}};

// The record fields in order are: class name, cast function, null-terminated bases array, method
// table, creatable name, flags and create function. rootC has no bases and no creatable name.
const proxyClassInfoS rootInfo = {"rootC", nullptr, nullptr, noMethods, nullptr, 0, nullptr};
const proxyClassInfoS* const midBases[] = {&rootInfo, nullptr};
const proxyClassInfoS midInfo = {"midC", nullptr, midBases, noMethods, nullptr, 0, nullptr};
const proxyClassInfoS* const leafBases[] = {&midInfo, nullptr};
// Only the leaf of the chain carries a creatable name, so a listing includes it but not midC or
// rootC.
const proxyClassInfoS leafInfo = {"leafC", nullptr, leafBases, noMethods, "Test.Leaf", 0, nullptr};

const proxyClassInfoS widgetInfo = {"widgetC", nullptr, nullptr, noMethods, "Test.Widget", 0, nullptr};

const proxyClassInfoS firstTwin = {"twinC", nullptr, nullptr, noMethods, "Test.TwinOne", 0, nullptr};
const proxyClassInfoS secondTwin = {"twinC", nullptr, nullptr, noMethods, "Test.TwinTwo", 0, nullptr};

// A record that names itself among its bases.
extern const proxyClassInfoS selfInfo;
// The extern declaration above lets this array point at selfInfo before it is defined, which makes
// selfC one of its own bases.
const proxyClassInfoS* const selfBases[] = {&selfInfo, nullptr};
const proxyClassInfoS selfInfo = {"selfC", nullptr, selfBases, noMethods, nullptr, 0, nullptr};

// Classes for the registration objects.
struct leafClassC {
    // The registration template reads its record through this static classInfo member, so each
    // struct here only forwards to one record.
    static const proxyClassInfoS& classInfo() { return leafInfo; }
};
struct widgetClassC {
    static const proxyClassInfoS& classInfo() { return widgetInfo; }
};
struct rootClassC {
    static const proxyClassInfoS& classInfo() { return rootInfo; }
};

// Creatable scripting objects: each has a serial number, and the live ones
// are counted.
std::atomic<int> liveThings{0};
// Serials start at 1 so that serialOf can use 0 to mean no object.
std::atomic<int> nextSerial{1};

class thingC : public proxyObjectC {
public:
    // Each thing takes the next serial and is counted in liveThings until it is destroyed. The
    // tests compare liveThings to see which objects are still held.
    explicit thingC(const proxyClassInfoS* info) : serial(nextSerial++), info_(info) { ++liveThings; }
    ~thingC() override { --liveThings; }
    const proxyClassInfoS& getClassInfo() override { return *info_; }
    const int serial;

private:
    const proxyClassInfoS* info_;
};

extern const proxyClassInfoS thingInfo;
extern const proxyClassInfoS sharedThingInfo;
// These are the create functions referred to by the records. makeNothing returns null, which lets
// a test check creation through a create function that makes nothing.
proxyObjectC* makeThing() { return new thingC(&thingInfo); }
proxyObjectC* makeSharedThing() { return new thingC(&sharedThingInfo); }
proxyObjectC* makeNothing() { return nullptr; }
void* castToThing(proxyObjectC* object) { return static_cast<thingC*>(object); }

// Every thing record lists the library's proxyObjectC record as its only base.
const proxyClassInfoS* const thingBases[] = {&proxyObjectC::classInfo(), nullptr};
const proxyClassInfoS thingInfo = {"thingC", &castToThing, thingBases, noMethods, "Test.Thing", 0, &makeThing};
// The proxyClassShared flag is what the shared-instance test expects to give one object per server
// run.
const proxyClassInfoS sharedThingInfo = {"sharedThingC",   &castToThing,     thingBases, noMethods,
                                         "Test.SharedThing", proxyClassShared, &makeSharedThing};
const proxyClassInfoS emptyMakerInfo = {"emptyMakerC", &castToThing, thingBases, noMethods,
                                        "Test.EmptyMaker", proxyClassShared, &makeNothing};

// The serial number of the thing behind an interface cell (0 for none).
int serialOf(mzIUnknown* object) {
    // Goes from the interface to the dispatch pointer and then down to thingC. These casts hold
    // only for objects made by this file's create functions, which are the only ones the tests
    // pass in.
    mzComPtrT<mzIDispatch> dispatch(object);
    return dispatch ? static_cast<thingC*>(static_cast<proxyObjectC*>(dispatch.get()))->serial : 0;
}

// A script module with a property getter "Answer" (42) and a method
// "Twice" that doubles its one argument.
class testModuleC : public proxyScriptModuleBaseC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }
};

void* castToModule(proxyObjectC* object) { return static_cast<testModuleC*>(object); }

// Points types at its static list on every call and sets the result to 42 only when there is a
// target, so a call with a null target just reports the types.
void stubAnswer(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    static const std::type_info* const list[] = {&typeid(int*), nullptr};
    types = list;
    if (target) result.setInt(42);
}

void stubTwice(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
               bool) {
    static const std::type_info* const list[] = {&typeid(int*), &typeid(int*), nullptr};
    types = list;
    // types is already set before this return, so a call without an object still learns the stub's
    // list.
    if (!target) return;
    int value = 0;
    // An argument that is not an int throws the type-cast exception instead of doubling 0.
    if (arguments.arg(0).value.getInt(&value) != 0) throwTypeCastException();
    result.setInt(2 * value);
}

// The bases, method table and record are function-local statics, built on the first call and
// shared by every later one. The method table ends with a null entry.
const proxyClassInfoS& testModuleC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"Answer", proxyKindGet, 0, &stubAnswer},
        {"Twice", proxyKindCall, 1, &stubTwice},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"testModuleC", &castToModule, bases, methods, nullptr, 0, nullptr};
    return info;
}

class nameCollectorC : public proxyClassVisitorC {
public:
    // Keeps class names in the order forEachClass visits them, so the tests can compare whole
    // lists.
    void visitClass(const proxyClassInfoS& record) override { names.push_back(record.className); }
    std::vector<std::string> names;
};

}  // namespace

// ---------------------------------------------------------------------------

TEST(ProxyFactory, RegisteringTheLeafOfAChainFilesEveryBaseAndItsAncestry) {
    // Registering only the leaf also files midC and rootC through the bases arrays, as the
    // findClass checks further down show.
    proxyFactoryC& factory = proxyFactory();
    factory.registerClass(leafInfo);

    struct caseS {
        const char* className;
        const char* ancestor;
        bool expected;
    };
    // inherits is strict: a class is not its own ancestor (leafC against leafC is false), and a
    // class that was never registered inherits from nothing.
    const caseS cases[] = {
        {"leafC", "midC", true},   {"leafC", "rootC", true},  {"midC", "rootC", true},
        {"rootC", "midC", false},  {"midC", "leafC", false},  {"leafC", "leafC", false},
        {"leafc", "rootC", false},  // class names are case-sensitive
        {"leafC", "ROOTC", false},
        {"neverRegisteredC", "rootC", false},
    };
    for (const caseS& c : cases) {
        EXPECT_EQ(factory.inherits(c.className, c.ancestor), c.expected) << c.className << " / " << c.ancestor;
    }

    EXPECT_EQ(factory.findClass("rootC"), &rootInfo);
    EXPECT_EQ(factory.findClass("midC"), &midInfo);
    nameCollectorC collector;
    factory.forEachClass(&collector);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"leafC", "midC", "rootC"}));
    factory.forEachClass(nullptr);  // visits nothing

    // A record among its own bases ends the walk.
    factory.registerClass(selfInfo);
    EXPECT_EQ(factory.findClass("selfC"), &selfInfo);
    // Unlike leafC, selfC does count as its own ancestor, because it is listed among its own
    // bases. The walk still ends instead of looping.
    EXPECT_TRUE(factory.inherits("selfC", "selfC"));
}

TEST(ProxyFactory, CreatableNamesMatchInAnyCaseClassNamesOnlyExactly) {
    proxyFactoryC& factory = proxyFactory();
    factory.registerClass(widgetInfo);
    factory.registerClass(leafInfo);

    struct caseS {
        const char* name;
        const proxyClassInfoS* expected;
    };
    // A creatable name matches in any letter case, while a class name matches only exactly. An
    // empty name matches nothing.
    const caseS cases[] = {
        {"Test.Widget", &widgetInfo}, {"TEST.WIDGET", &widgetInfo}, {"test.widget", &widgetInfo},
        {"widgetC", &widgetInfo},     {"WidgetC", nullptr},         {"WIDGETC", nullptr},
        {"test.leaf", &leafInfo},     {"Test.Nothing", nullptr},    {"", nullptr},
    };
    for (const caseS& c : cases) {
        EXPECT_EQ(factory.findClass(c.name), c.expected) << c.name;
        EXPECT_EQ(factory.hasClass(c.name), c.expected != nullptr) << c.name;
        // None of these records has a create function, so even the names that are found are not
        // creatable, and createObject gives null for each.
        EXPECT_FALSE(factory.isCreatable(c.name)) << c.name;  // no create function
        EXPECT_EQ(factory.createObject(c.name), nullptr) << c.name;
    }

    mzComStringC out("unchanged");
    // classNameOfCreatable writes its out parameter only when it succeeds. "TEST.widget" resolves
    // to the class name widgetC.
    EXPECT_TRUE(factory.classNameOfCreatable("TEST.widget", out));
    EXPECT_EQ(out.toStdString(), "widgetC");
    out = "unchanged";
    EXPECT_FALSE(factory.classNameOfCreatable("widgetC", out));  // a class name is no creatable name
    EXPECT_EQ(out.toStdString(), "unchanged");
}

TEST(ProxyFactory, OfTwoRecordsWithOneClassNameTheLastWins) {
    proxyFactoryC& factory = proxyFactory();
    factory.registerClass(firstTwin);
    factory.registerClass(secondTwin);
    // The later record replaces the earlier one under the shared class name, so the listing below
    // contains twinC once.
    EXPECT_EQ(factory.findClass("twinC"), &secondTwin);
    // Each creatable name keeps the record filed under it.
    EXPECT_EQ(factory.findClass("test.twinone"), &firstTwin);
    EXPECT_EQ(factory.findClass("test.twintwo"), &secondTwin);
    nameCollectorC collector;
    factory.forEachClass(&collector);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"twinC"}));
}

TEST(ProxyFactory, RegistrationObjectsRegisterAtServerStartOrAtOnceWhenItRuns) {
    // A registration object made before the server starts reports priority 80 and files nothing
    // yet. Its class appears once the start is run.
    proxyAutoRegisterT<leafClassC> early;
    EXPECT_EQ(early.eventPriority(), 80);
    EXPECT_FALSE(proxyFactory().hasClass("leafC"));

    ASSERT_TRUE(startServer());
    EXPECT_EQ(proxyFactory().findClass("leafC"), &leafInfo);
    EXPECT_TRUE(proxyFactory().inherits("leafC", "rootC"));

    // A registration object made while the server runs files its class at once.
    proxyAutoRegisterT<widgetClassC> late;
    EXPECT_TRUE(proxyFactory().hasClass("widgetC"));
    EXPECT_EQ(mzComStopServer(), 0u);

    // The static helpers: the class ID comes from the creatable name when
    // there is one, else from the class name.
    EXPECT_EQ(idText(proxyAutoRegisterT<leafClassC>::classId()), "Test.Leaf");
    // The class ID keeps the creatable name as given, with its letter case, and its length field
    // is 0.
    EXPECT_EQ(proxyAutoRegisterT<leafClassC>::classId().length, 0u);
    EXPECT_EQ(idText(proxyAutoRegisterT<rootClassC>::classId()), "rootC");
    EXPECT_EQ(proxyAutoRegisterT<rootClassC>::className().toStdString(), "rootC");
    EXPECT_EQ(&proxyAutoRegisterT<rootClassC>::classInfo(), &rootInfo);
}

TEST(ProxyFactory, IsTheEngineClassFactoryFromServerStartToStop) {
    // The factory counts as one engine class object from server start until stop. The counter
    // rises by one at the start and falls back at the stop.
    proxyFactoryC& factory = proxyFactory();  // made before the start: registers with it
    const int before = engineCounter("classObjects");
    ASSERT_TRUE(startServer());
    EXPECT_EQ(engineCounter("classObjects"), before + 1);

    mzComPtrT<mzIClassFactory> asked;
    // The class factory hands itself out for mzIUnknown. For mzIDispatch it returns 1 and leaves
    // the pointer empty.
    ASSERT_EQ(factory.classFactory()->QueryInterface(IID_mzIUnknown(), asked.cell()), 0u);
    EXPECT_EQ(asked.get(), factory.classFactory());
    mzComPtrT<mzIDispatch> refused;
    EXPECT_EQ(factory.classFactory()->QueryInterface(IID_mzIDispatch(), refused.cell()), 1u);
    EXPECT_FALSE(refused);

    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(engineCounter("classObjects"), before);
}

TEST(ProxyFactory, AtUnloadTheFactoryTakesItsEngineRegistrationBack) {
    const int before = engineCounter("classObjects");
    ASSERT_TRUE(startServer());
    proxyFactory();  // made while the server runs: registers at once
    EXPECT_EQ(engineCounter("classObjects"), before + 1);

    // The unload cleanup destroys the factory while the engine is still
    // bound (the engine binding goes later): the engine must not keep it.
    proxyFactoryC::destroyInstance();
    // The count drops as soon as destroyInstance runs, before the server stop below.
    EXPECT_EQ(engineCounter("classObjects"), before);
    EXPECT_EQ(mzComStopServer(), 0u);
}

TEST(ProxyFactory, TheListingCounterCountsEveryLaterRecordUntilTheServerStops) {
    ASSERT_TRUE(startServer());
    proxyFactoryC& factory = proxyFactory();
    factory.registerClass(widgetInfo);

    // After a listing with a counter, each record filed adds one. Registering leafInfo files three
    // records, so the counter goes 0, then 3, then 6 on the second time, then 7 after widgetInfo.
    ASSERT_GE(engineList(true), 1);
    EXPECT_EQ(engineChangeCounter(), 0);  // what was registered before does not count
    factory.registerClass(leafInfo);     // leafC, midC, rootC
    EXPECT_EQ(engineChangeCounter(), 3);
    factory.registerClass(leafInfo);     // filed again: counted again
    EXPECT_EQ(engineChangeCounter(), 6);
    factory.registerClass(widgetInfo);
    EXPECT_EQ(engineChangeCounter(), 7);

    // A listing without a counter forgets it.
    ASSERT_GE(engineList(false), 1);
    factory.registerClass(widgetInfo);
    // The listing without a counter detached the old one, so registering widget leaves the counter
    // at 7.
    EXPECT_EQ(engineChangeCounter(), 7);

    // After the stop the engine may have freed the counter: the factory no
    // longer writes it.
    ASSERT_GE(engineList(true), 1);
    factory.registerClass(widgetInfo);
    EXPECT_EQ(engineChangeCounter(), 8);
    EXPECT_EQ(mzComStopServer(), 0u);
    // After the stop the factory no longer writes the counter, so filing leafInfo's three records
    // leaves it at 8.
    factory.registerClass(leafInfo);
    EXPECT_EQ(engineChangeCounter(), 8);
}

TEST(ProxyFactory, TheListingReportsEveryCreatableNameInLowerCase) {
    ASSERT_TRUE(startServer());
    proxyFactoryC& factory = proxyFactory();
    factory.registerClass(widgetInfo);
    factory.registerClass(leafInfo);
    factory.registerClass(rootInfo);  // no creatable name: not listed

    ASSERT_GE(engineList(true), 1);
    std::vector<std::string> names;
    for (const tcListedClassS& entry : engineListed()) {
        EXPECT_EQ(entry.factory, factory.classFactory());
        EXPECT_EQ(entry.classId.length, 0u);
        names.push_back(idText(entry.classId));
    }
    // Only records with a creatable name are listed, in lower case, here in the order test.leaf,
    // test.widget. Each entry carries the factory's class factory and an ID length of 0.
    EXPECT_EQ(names, (std::vector<std::string>{"test.leaf", "test.widget"}));
    EXPECT_EQ(mzComStopServer(), 0u);
}

TEST(ProxyFactory, AClassOverTheScriptingBaseMakesTheBaseFindable) {
    // proxyObjectC becomes findable as the base of the library's two module classes, yet, unlike
    // selfC, it is not its own ancestor.
    ASSERT_TRUE(startServer());  // the library's two module classes register
    proxyFactoryC& factory = proxyFactory();
    for (const char* name : {"cppProxyModuleC", "vbsProxyModuleC"}) {
        EXPECT_TRUE(factory.hasClass(name)) << name;
        EXPECT_TRUE(factory.inherits(name, "proxyObjectC")) << name;
        EXPECT_FALSE(factory.isCreatable(name)) << name;
    }
    EXPECT_EQ(factory.findClass("proxyObjectC"), &proxyObjectC::classInfo());
    EXPECT_FALSE(factory.inherits("proxyObjectC", "proxyObjectC"));
    EXPECT_EQ(mzComStopServer(), 0u);
}

TEST(ProxyFactory, CreationThroughTheEngineRefusesWhatItCannotMakeAndLeavesTheCell) {
    ASSERT_TRUE(startServer());
    proxyFactoryC& factory = proxyFactory();
    for (const proxyClassInfoS* record : {&thingInfo, &sharedThingInfo, &emptyMakerInfo, &leafInfo})
        factory.registerClass(*record);

    mzIIDS byteForm;
    // The ID is built from the 10 characters of "Test.Thing" in byte form. The engine refuses it
    // even though the same name given as a name is creatable.
    byteForm.fromBytes("Test.Thing", 10);
    struct caseS {
        const char* label;
        bool withOuter;
        mzIIDS classId;
    };
    const caseS cases[] = {
        {"an outer object", true, mzIIDS("Test.Thing")},
        {"a byte-form class ID", false, byteForm},
        {"a name never registered", false, mzIIDS("Test.Nothing")},
        {"a record without create function", false, mzIIDS("Test.Leaf")},
        {"a class name, not a creatable name", false, mzIIDS("thingC")},
        {"a create function that makes nothing", false, mzIIDS("Test.EmptyMaker")},
    };
    // Each refusal returns 1. Because liveThings is unchanged at the end, no refused call leaves
    // an object alive.
    const int liveBefore = liveThings;
    for (const caseS& c : cases) {
        // Before each call the cell holds a live sentinel thing, so an unchanged pointer shows
        // that the failed call did not touch it. The sentinel is released at the end of each pass.
        mzComPtrT<mzIDispatch> sentinel(static_cast<mzIDispatch*>(makeThing()));
        mzIUnknown* cell = sentinel.get();
        EXPECT_EQ(engineCreate(c.withOuter ? factory.classFactory() : nullptr, c.classId, &cell), 1u) << c.label;
        EXPECT_EQ(cell, sentinel.get()) << c.label;
    }
    EXPECT_EQ(liveThings, liveBefore);

    // A creatable name in any letter case; a plain class gives a new object
    // on every call.
    mzComPtrT<mzIUnknown> first, second;
    ASSERT_EQ(engineCreate(nullptr, mzIIDS("TEST.THING"), first.cell()), 0u);
    ASSERT_EQ(engineCreate(nullptr, mzIIDS("test.thing"), second.cell()), 0u);
    EXPECT_NE(serialOf(first.get()), 0);
    // A plain class gives a new thing on each call, so the two serials differ. liveThings rises by
    // 2 and returns to the baseline once both references are released.
    EXPECT_NE(serialOf(first.get()), serialOf(second.get()));
    EXPECT_EQ(liveThings, liveBefore + 2);
    first.release();
    second.release();
    EXPECT_EQ(liveThings, liveBefore);

    // The factory's own creation by name: no shared instance is involved.
    EXPECT_TRUE(factory.isCreatable("Test.SharedThing"));
    // createObject makes a new object each time even for a shared class, so the serials differ.
    mzComPtrT<mzIDispatch> made(static_cast<mzIDispatch*>(factory.createObject("test.sharedthing")));
    mzComPtrT<mzIDispatch> madeAgain(static_cast<mzIDispatch*>(factory.createObject("test.sharedthing")));
    EXPECT_NE(serialOf(made.get()), serialOf(madeAgain.get()));
    EXPECT_EQ(factory.createObject("Test.Leaf"), nullptr);
    EXPECT_EQ(mzComStopServer(), 0u);
}

TEST(ProxyFactory, ASharedClassGivesOneObjectUntilTheServerStops) {
    ASSERT_TRUE(startServer());
    proxyFactory().registerClass(sharedThingInfo);
    const int liveBefore = liveThings;

    mzComPtrT<mzIUnknown> first, second;
    ASSERT_EQ(engineCreate(nullptr, mzIIDS("Test.SharedThing"), first.cell()), 0u);
    ASSERT_EQ(engineCreate(nullptr, mzIIDS("TEST.SHAREDTHING"), second.cell()), 0u);
    // Both letter cases reach the same shared object. After both references are released, the
    // factory still holds it, so liveThings stays one above the baseline.
    EXPECT_EQ(first.get(), second.get());
    const int serial = serialOf(first.get());
    first.release();
    second.release();
    EXPECT_EQ(liveThings, liveBefore + 1);  // the factory keeps it

    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(liveThings, liveBefore);  // dropped at the stop

    ASSERT_TRUE(startServer());
    mzComPtrT<mzIUnknown> third;
    ASSERT_EQ(engineCreate(nullptr, mzIIDS("test.sharedthing"), third.cell()), 0u);
    // The stop dropped the shared object, so the next run makes a new one with a new serial.
    EXPECT_NE(serialOf(third.get()), serial);
    third.release();
    EXPECT_EQ(mzComStopServer(), 0u);
    EXPECT_EQ(liveThings, liveBefore);
}

TEST(ProxyFactory, TheListingNamesTheModuleOfEachCreateFunction) {
    ASSERT_TRUE(startServer());
    proxyFactory().registerClass(thingInfo);
    ASSERT_GE(engineList(false), 1);
    std::vector<tcListedClassS> listed = engineListed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(idText(listed[0].classId), "test.thing");
    // The listing gives the file path of the module that contains the create function. This is
    // compared with the path found from makeThing's address, which must not be empty.
    const std::wstring expected = moduleFilePathOf(reinterpret_cast<const void*>(&makeThing));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(std::wstring(listed[0].modulePath), expected);
    EXPECT_EQ(mzComStopServer(), 0u);
}

// lookupSymbol matches member names in any letter case and returns a symbol object separate from
// the module. Invoking the symbol runs its bound stub, whatever name it is called with.
TEST(ScriptModule, ASymbolCallsItsBoundMethodWhateverNameItIsCalledWith) {
    ProxyPtrT<testModuleC> module(new testModuleC());
    mzComPtrT<mzScriptSymbolTableI> table;
    ASSERT_EQ(query(static_cast<mzIDispatch*>(module.get()), table), 0u);

    // Found: a getter only, a method, a name in other letter case.
    struct caseS {
        const char* symbol;
        const char* calledAs;
        unsigned flags;
        int argument;  // -1: none
        int expected;
    };
    const caseS cases[] = {
        {"Answer", "Anything", proxyKindGet, -1, 42},
        {"answer", "", proxyKindGet, -1, 42},
        {"Twice", "Answer", proxyKindCall, 21, 42},
        {"TWICE", "Other", proxyKindCall, 5, 10},
    };
    for (const caseS& c : cases) {
        mzComPtrT<mzIDispatch> symbol;
        ASSERT_EQ(table->lookupSymbol(nullptr, c.symbol, nullptr, symbol.cell()), 0u) << c.symbol;
        ASSERT_TRUE(symbol) << c.symbol;
        EXPECT_NE(static_cast<void*>(symbol.get()), static_cast<void*>(module.get())) << c.symbol;
        mzComVariantArrayC arguments;
        if (c.argument >= 0) arguments.append(mzComVariantC(c.argument));
        mzComVariantC result;
        mzComPtrT<mzIException> exception;
        EXPECT_EQ(symbol->invokeByName(c.calledAs, c.flags, arguments, result, exception), 0u) << c.symbol;
        int value = 0;
        EXPECT_EQ(result.getInt(&value), 0u) << c.symbol;
        EXPECT_EQ(value, c.expected) << c.symbol;
    }

    // Not found: 1 and the cell as it was.
    mzComPtrT<mzIDispatch> untouched(static_cast<mzIDispatch*>(module.get()));
    EXPECT_EQ(table->lookupSymbol(nullptr, "Missing", nullptr, untouched.cell()), 1u);
    EXPECT_EQ(static_cast<void*>(untouched.get()), static_cast<void*>(module.get()));
    untouched.release();

    // A symbol keeps its module alive.
    mzComPtrT<mzIDispatch> symbol;
    ASSERT_EQ(table->lookupSymbol(nullptr, "Answer", nullptr, symbol.cell()), 0u);
    table.release();
    // The count is 2 because the holder and the symbol each keep a reference. The table was
    // released just before, so it adds none.
    EXPECT_EQ(module->refCount(), 2);  // the holder and the symbol
}

TEST(ScriptModule, TheModuleInterfaceForwardsToTheModuleObject) {
    ProxyPtrT<cppProxyModuleC> cppModule(new cppProxyModuleC());
    ProxyPtrT<vbsProxyModuleC> vbsModule(new vbsProxyModuleC());
    EXPECT_EQ(&vbsModule->getClassInfo(), &vbsProxyModuleC::classInfo());
    EXPECT_EQ(vbsModule->nativePointer("vbsProxyModuleC"), static_cast<void*>(vbsModule.get()));

    // Each query makes a new tear-off.
    mzComPtrT<mzScriptModulI> moduleFace, again;
    // Two queries give two different interface objects, because each query makes a new tear-off.
    ASSERT_EQ(query(static_cast<mzIDispatch*>(cppModule.get()), moduleFace), 0u);
    ASSERT_EQ(query(static_cast<mzIDispatch*>(cppModule.get()), again), 0u);
    EXPECT_NE(moduleFace.get(), again.get());
    again.release();

    mzComPtrT<mzScriptSymbolTableI> table;
    EXPECT_EQ(moduleFace->getSymbolTable(table.cell()), 0u);
    ASSERT_TRUE(table);
    mzComPtrT<mzIDispatch> symbol;
    // lookupSymbol returns 1 because cppProxyModuleC has no methods. reserved3 on the table also
    // returns 1.
    EXPECT_EQ(table->lookupSymbol(nullptr, "Anything", nullptr, symbol.cell()), 1u);  // no methods
    EXPECT_EQ(table->reserved3(), 1u);

    mzComPtrT<mzIUnknown> cleared(static_cast<mzIDispatch*>(cppModule.get()));
    // reserved8 returns 1 and clears the cell it is given. moduleOperation1 with a null argument
    // also returns 1.
    EXPECT_EQ(moduleFace->reserved8(cleared.cell()), 1u);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(moduleFace->moduleOperation1(nullptr), 1u);

    // Calls by name reach the module object: its class has no member "Foo".
    mzComVariantArrayC arguments;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    // The invokeByName call on the module interface reaches the module object, which returns 4 for
    // a member its class does not have.
    EXPECT_EQ(moduleFace->invokeByName("Foo", 0x101, arguments, result, exception), 4u);

    // Other interfaces are the scripting object's.
    mzComPtrT<mzIDispatch> dispatch;
    ASSERT_EQ(query(moduleFace.get(), dispatch), 0u);
    // Querying the tear-off for mzIDispatch gives back the module object's own dispatch pointer.
    EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(static_cast<mzIDispatch*>(cppModule.get())));
}

namespace {

// A wrapped object with a code bag of one item, "Build"; it records what the
// item was run with.
class codeBagC : public mzComDispatchBaseC, public mzScriptCodeBagI {
public:
    // Hands out the bag's mzScriptCodeBagI interface itself and passes every other ID on to the
    // dispatch base.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (id == IID_mzScriptCodeBagI()) {
            mzComStoreInCell(cell, static_cast<mzScriptCodeBagI*>(this));
            return 0;
        }
        return mzComDispatchBaseC::QueryInterface(id, cell);
    }
    MZCOM_FORWARD_REFCOUNT_TO_BASE()
    unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                          mzComPtrT<mzIException>&) override {
        return 1;
    }
    // Only "Build" exists. The item handed out is the bag's own mzIUnknown, which is the pointer
    // runItem later records.
    unsigned getItem(const mzComStringC& name, mzIUnknown** item) override {
        if (name.toStdString() != "Build") return 1;
        mzComStoreInCell(item, static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(this)));
        return 0;
    }
    // Records the item, whether a symbol table arrived, the argument count and the first argument
    // as an int. The run returns 1 when failRun is set.
    unsigned runItem(mzIUnknown* item, mzIUnknown* symbolTable, const mzComVariantArrayC& arguments,
                     mzComVariantC&) override {
        ranItem = item;
        mzComPtrT<mzScriptSymbolTableI> table;
        tableWasGiven = symbolTable && query(symbolTable, table) == 0;
        argumentCount = arguments.size();
        if (argumentCount > 0) arguments[0].getInt(&firstArgument);
        return failRun ? 1 : 0;
    }

    mzIUnknown* ranItem = nullptr;
    bool tableWasGiven = false;
    int argumentCount = -1;
    int firstArgument = 0;
    bool failRun = false;
};

}  // namespace

TEST(ScriptModule, ACodeBagItemRunsWithTheObjectsSymbolTableAndTheArgument42) {
    mzComObjPtrT<codeBagC> bag(new codeBagC());
    ProxyPtrT<testModuleC> module(new testModuleC());
    ProxyPtrT<thingC> plain(static_cast<thingC*>(makeThing()));
    mzIDispatch* noBag = static_cast<mzIDispatch*>(plain.get());

    struct caseS {
        const char* label;
        proxyObjectC* object;
        mzIDispatch* wrapped;
        const char* item;
        bool failRun;
        unsigned expected;
    };
    mzIDispatch* bagAsWrapped = bag->dispatchInterface();
    // proxyRunCodeBagItem returns 1 for every failed step: no wrapped object, a wrapped object
    // without a code bag, a missing item, an object without a symbol table, or an item whose run
    // fails. It returns 0 only when the run succeeds.
    const caseS cases[] = {
        {"no wrapped object", module.get(), nullptr, "Build", false, 1},
        {"a wrapped object without code bag", module.get(), noBag, "Build", false, 1},
        {"an item the bag lacks", module.get(), bagAsWrapped, "Missing", false, 1},
        {"an object without symbol table", plain.get(), bagAsWrapped, "Build", false, 1},
        {"an item that fails", module.get(), bagAsWrapped, "Build", true, 1},
        {"an item that runs", module.get(), bagAsWrapped, "Build", false, 0},
    };
    for (const caseS& c : cases) {
        bag->failRun = c.failRun;
        EXPECT_EQ(proxyRunCodeBagItem(*c.object, c.wrapped, c.item), c.expected) << c.label;
    }
    // The last case ran successfully, so the recorded values come from that run. It received the
    // bag's own item, a symbol table and a single argument, 42.
    EXPECT_EQ(bag->ranItem, static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(bag.get())));
    EXPECT_TRUE(bag->tableWasGiven);
    EXPECT_EQ(bag->argumentCount, 1);
    EXPECT_EQ(bag->firstArgument, 42);
}
