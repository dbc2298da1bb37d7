// The per-thread prototypes of the registered view classes: typed lookups
// by interface and node key, the registration table with its counts, the
// binding guard in nested and failing calls, the path a prototype is handed
// out through, and the prototypes after the server stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

#include "m3dAsm.h"
#include "m3dGeomOpBase.h"
#include "m3dPart.h"
#include "metaTestHelpers.h"
#include "metaViewClasses.h"

using metatest::parsed;

namespace {

metaObjectInterfaceHlpGlbC* registry() { return metaObjectInterfaceHlpGlbC::getInstance(); }

metaObjectC* lookup(const char* iface, const char* key) {
    return registry()->findPrototype(registry()->getInterfaceIndex(iface), mzComStringC(key));
}

// The complete object behind a prototype.
const void* objectOf(metaObjectC* prototype) { return dynamic_cast<const void*>(prototype); }

// -- A probe interface whose operation dispatches by key ---------------------
//
// A "NEST" node runs the operation on each of its "NEST" children (through
// the registry again, so on the same prototype) and records, per call, the
// node the prototype held on entry and after each inner call. A "NEST" node
// with a "THROW" child throws after recording its entry.
class nestProbeIfaceC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(nestProbeIfaceC, metaObjectC)
    static constexpr const char* kInterfaceName = "nestProbeIfaceC";

    virtual int run(std::string& trace) {
        return metaForwardToPrototype<nestProbeIfaceC>(this, 0, [&](nestProbeIfaceC* p) { return p->run(trace); });
    }
};

// The "ID" number of the node; "none" for no node.
std::string nameOf(metaTreePtrT node) {
    if (!node) return "none";
    return std::to_string(metaObjIntC(metaObjectC(node, 0).findChild(mzComStringC("ID")), 0).getValue());
}

class nestProbeC : public nestProbeIfaceC {
public:
    META_VIEW_CONSTRUCTORS(nestProbeC, nestProbeIfaceC)
    static mzComStringC typeKey() { return mzComStringC("NEST"); }

    int run(std::string& trace) override {
        trace += "enter " + nameOf(getTreePtr()) + ";";
        if (hasChild(mzComStringC("THROW"))) throw std::runtime_error("probe");
        for (metaTreePtrT c = getTreePtr().getFirstChild(); c; c = c.getNext()) {
            if (!metaTreeKeyEquals(c, typeKey())) continue;
            nestProbeIfaceC inner(c, 0);
            try {
                inner.run(trace);
            } catch (const std::runtime_error&) {
                trace += "caught;";
            }
            trace += "back on " + nameOf(getTreePtr()) + ";";
        }
        return 1;
    }
};

metaViewRegistrationT<nestProbeC, nestProbeIfaceC> registerNest(nestProbeIfaceC::kInterfaceName);

// -- Two paths to one interface ------------------------------------------------
//
// pathProbeC reaches pathIfaceC through pathLeftC and through pathRightC;
// it is handed out through pathRightC, so a call through the interface
// reaches the right side's override.
class pathIfaceC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(pathIfaceC, metaObjectC)
    static constexpr const char* kInterfaceName = "pathProbeIfaceC";
    virtual std::string side() { return "interface"; }
};

class pathLeftC : public pathIfaceC {
public:
    META_VIEW_CONSTRUCTORS(pathLeftC, pathIfaceC)
    std::string side() override { return "left"; }
};

class pathRightC : public pathIfaceC {
public:
    META_VIEW_CONSTRUCTORS(pathRightC, pathIfaceC)
    std::string side() override { return "right"; }
};

class pathProbeC : public pathLeftC, public pathRightC {
public:
    META_VIEW_CONSTRUCTORS(pathProbeC, pathLeftC)
    static mzComStringC typeKey() { return mzComStringC("TWOPATHS"); }
};

metaViewRegistrationT<pathProbeC, pathRightC> registerTwoPaths(pathIfaceC::kInterfaceName);

}  // namespace

TEST(MetaPrototypes, LookupsFindTheRegisteredClassOnlyUnderItsInterfaceAndExactKey) {
    struct caseS {
        const char* iface;
        const char* key;
        const std::type_info* type;  // null: none
    };
    const caseS cases[] = {
        {"m3dDocumentC", "PART", &typeid(m3dPartC)},
        {"m3dParamEntityC", "PART", nullptr},
        {"m3dDocumentC", "part", nullptr},  // a key differing only in case
        {"m3dDocumentC", "PARTS", nullptr},
        {"m3dGeomOpBaseC", "ASSEMBLY", &typeid(m3dAsmC)},
        {"m3dGeomOpBaseC", "PDOC", nullptr},  // registered under "m3dDocumentC" only
        {"m3dParamEntityC", "PPART", nullptr},
        {"m3dParamEntityC", "PASM", nullptr},
        {"m3dParamEntityC", "PPARTI", nullptr},
        {"m3dParamEntityC", "PASMI", nullptr},
        {"m2dDimBaseC", "DIMLINEAR", nullptr},  // nothing is registered there
        {"m3dFeatGenC", "EXTRUDE", nullptr},
        {"m3dGeomOpBaseC", "HISTORY", nullptr},
        {"m3dGeomOpBaseC", "POINTS3D", nullptr},  // has a type key but is not registered
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string(c.iface) + " " + c.key);
        metaObjectC* prototype = lookup(c.iface, c.key);
        if (!c.type) {
            EXPECT_EQ(prototype, nullptr);
            continue;
        }
        ASSERT_NE(prototype, nullptr);
        EXPECT_TRUE(typeid(*prototype) == *c.type);
        EXPECT_FALSE(prototype->isValid());
    }

    // The typed lookup from a node: none for null, for a node without key
    // and for a key without class; the node is kept in every case.
    metaObjectC tree = parsed("L { PART 5 NOSUCHKEY }");
    metaPrototypeRefT<m3dDocumentC> part(tree.getChildAt(0));
    ASSERT_NE(part.get(), nullptr);
    EXPECT_TRUE(typeid(*part.get()) == typeid(m3dPartC));
    EXPECT_EQ(part.node(), tree.getChildAt(0));
    for (metaTreePtrT node : {metaTreePtrT(), tree.getChildAt(1), tree.getChildAt(2)}) {
        metaPrototypeRefT<m3dDocumentC> none(node);
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_EQ(none.node(), node);
    }
}

TEST(MetaPrototypes, EveryRowOfTheTableResolvesToItsClassAndTheCountsShowWhatIsMissing) {
    // Every row went in, so the table told the registry it is there.
    EXPECT_TRUE(metaViewClassesRegistered());
    EXPECT_TRUE(registry()->hasViewTable());
    std::size_t count = 0;
    const metaRegisteredViewS* rows = metaRegisteredViews(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const metaRegisteredViewS& row = rows[i];
        SCOPED_TRACE(std::string(row.interfaceName) + " " + row.key + " " + row.className);
        EXPECT_EQ(row.typeKey().toStdString(), row.key);
        metaObjectC* prototype = lookup(row.interfaceName, row.key);
        ASSERT_NE(prototype, nullptr);
        EXPECT_TRUE(typeid(*prototype) == *row.type);
    }

    // Registrations per interface now, against the full vocabulary of the
    // model; the classes still missing arrive with their subsystems.
    struct countS {
        const char* iface;
        int now;
        int full;
    };
    const countS counts[] = {
        {"m2dDocumentC", 2, 2},
        {"mBaseShape2dC", 9, 9},
        {"m3dDocumentC", 3, 3},
        {"m3dFeatGenC", 8, 8},
        {"m3dGeomOpBaseC", 45, 45},
        {"m3dParamEntityC", 21, 21},
        {"m3dParamModelC", 2, 2},
        {"m3dParamModelInstanceC", 2, 2},
        {"mGeomRepresentationC", 2, 2},
        {"mMeshDocC", 2, 2},
        {"mExtAttrBaseC", 3, 3},
        {"metaObjectCustomStorageC", 2, 2},
        {"m2dDimBaseC", 0, 0},
    };
    int now = 0, full = 0;
    for (const countS& c : counts) {
        SCOPED_TRACE(c.iface);
        EXPECT_EQ(metaRegisteredViewCount(c.iface), c.now);
        now += c.now;
        full += c.full;
        if (c.now < c.full) std::printf("%-26s %2d of %2d registered\n", c.iface, c.now, c.full);
    }
    EXPECT_EQ(now, int(count));
    EXPECT_EQ(full, 101);
    std::printf("%d of %d registrations in all\n", now, full);
}

TEST(MetaPrototypes, OneClassUnderTwoInterfacesAndOneKeyInTwoThreadsGiveSeparatePrototypes) {
    // m3dAsmC under "m3dDocumentC" and "m3dGeomOpBaseC": two helpers.
    metaObjectC* asDocument = lookup("m3dDocumentC", "ASSEMBLY");
    metaObjectC* asGeomOp = lookup("m3dGeomOpBaseC", "ASSEMBLY");
    ASSERT_NE(asDocument, nullptr);
    ASSERT_NE(asGeomOp, nullptr);
    EXPECT_NE(objectOf(asDocument), objectOf(asGeomOp));
    EXPECT_EQ(lookup("m3dDocumentC", "ASSEMBLY"), asDocument);  // one per thread and helper

    const void* there = nullptr;
    std::thread other([&] { there = objectOf(lookup("m3dDocumentC", "ASSEMBLY")); });
    other.join();
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, objectOf(asDocument));
}

TEST(MetaPrototypes, ANestedCallRestoresTheOuterNodeAndTheOutermostTheHeldOne) {
    // Outer 1 holds inner 2 (which holds 3) and inner 4, which throws.
    metaObjectC tree = parsed(
        "NEST { ID { 1 } NEST { ID { 2 } NEST { ID { 3 } } } NEST { ID { 4 } THROW } }");
    metaObjectC heldTree = parsed("HELD { ID { 9 } }");
    metaPrototypeRefT<nestProbeIfaceC> ref(tree.getTreePtr());
    nestProbeIfaceC* prototype = ref.get();
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(prototype->isValid());  // a fresh prototype holds no node

    std::string trace;
    nestProbeIfaceC outer(tree.getTreePtr(), 0);
    EXPECT_EQ(outer.run(trace), 1);
    EXPECT_EQ(trace, "enter 1;enter 2;enter 3;back on 2;back on 1;enter 4;caught;back on 1;");
    EXPECT_FALSE(prototype->isValid());

    // A prototype that held a node gets it back, also when the call throws.
    prototype->attach(heldTree.getTreePtr(), 0);
    trace.clear();
    EXPECT_EQ(outer.run(trace), 1);
    EXPECT_EQ(prototype->getTreePtr(), heldTree.getTreePtr());
    nestProbeIfaceC thrower(tree.getChildAt(2), 0);
    trace.clear();
    EXPECT_THROW(thrower.run(trace), std::runtime_error);
    EXPECT_EQ(trace, "enter 4;");
    EXPECT_EQ(prototype->getTreePtr(), heldTree.getTreePtr());
    prototype->attach(metaTreePtrT(), 0);

    // Only an activated guard restores.
    metaObjectC other = parsed("NEST { ID { 5 } }");
    {
        metaPrototypeGuardT<nestProbeIfaceC> idle(prototype, other.getTreePtr());
        EXPECT_EQ(prototype->getTreePtr(), other.getTreePtr());
    }
    EXPECT_EQ(prototype->getTreePtr(), other.getTreePtr());
    {
        metaPrototypeGuardT<nestProbeIfaceC> active = ref.bind();
        active.activate();
        EXPECT_EQ(prototype->getTreePtr(), tree.getTreePtr());
    }
    EXPECT_EQ(prototype->getTreePtr(), other.getTreePtr());
    prototype->attach(metaTreePtrT(), 0);
}

TEST(MetaPrototypes, APrototypeIsHandedOutThroughTheBaseItsRegistrationNames) {
    metaObjectC node = parsed("TWOPATHS");
    metaPrototypeRefT<pathIfaceC> ref(node.getTreePtr());
    ASSERT_NE(ref.get(), nullptr);
    EXPECT_EQ(ref.get()->side(), "right");
    EXPECT_TRUE(typeid(*ref.get()) == typeid(pathProbeC));
}

TEST(MetaPrototypes, AfterTheServerStopsTheNextLookupBuildsNewPrototypes) {
    metaObjectC marker = parsed("MARKER");
    metaObjectC* before = lookup("m3dDocumentC", "PART");
    ASSERT_NE(before, nullptr);
    before->attach(marker.getTreePtr(), 0);  // only the old prototype holds it

    runServerInit();
    runServerDone();

    metaObjectC* after = lookup("m3dDocumentC", "PART");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(typeid(*after) == typeid(m3dPartC));
    EXPECT_FALSE(after->isValid());
    EXPECT_EQ(lookup("m3dDocumentC", "part"), nullptr);
}
