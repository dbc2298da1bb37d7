// The view-class registry: which view class stands for a node key under a
// view interface.
//
// A node says what it is only through its key. Interfaces whose operations
// depend on the key (the custom-storage passes, the geometry operations, ...)
// look up, for a node's key, the prototype view of the class registered for
// that key under the interface's name, bind it to the node for one call
// (metaPrototypeGuardT) and call the operation on it.
//
// Registration happens while the library loads: each view class's static
// registration object (metaViewRegistrationT) hands a helper factory to the
// registry under its interface. The maps from key to helper are built from
// the factories on the first lookup, in registration order, so that of two
// classes registered for one key under one interface the later wins. When
// the catalog server stops the maps are cleared and the next lookup builds
// them again from the same factories.
//
// Prototypes are per thread: each helper keeps one prototype view for each
// thread that asked, created on that thread's first call and never bound to
// a node of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "metaObject.h"
#include "mzComServerState.h"
#include "rwSpinLock.h"
#include "baseRuntime.h"
#include "threadSlots.h"

// A helper of one registered view class.
class metaObjectInterfaceHlpC {
public:
    virtual ~metaObjectInterfaceHlpC() = default;
    // The calling thread's prototype view of the class (created on the
    // thread's first call).
    virtual metaObjectC* getPrototype() = 0;
    // The node key of the class.
    virtual mzComStringC typeKey() = 0;
};

// Creates a new helper; the registry owns what it returns.
typedef metaObjectInterfaceHlpC* (*metaHelperFactoryF)();

// The helper of view class ViewT registered under interface IfaceT. ViewT
// has a default constructor (the prototype form) and a static typeKey().
template <class ViewT, class IfaceT>
class metaObjectInterfaceHelperC : public metaObjectInterfaceHlpC {
public:
    metaObjectInterfaceHelperC() : slot_(mzTlsAlloc(&destroyPrototype)) {}
    // Freeing the slot destroys every thread's prototype.
    ~metaObjectInterfaceHelperC() override { mzTlsFree(slot_); }

    metaObjectC* getPrototype() override {
        void** cell = mzTlsValue(slot_);
        if (!cell) return nullptr;
        if (!*cell) *cell = new ViewT();
        IfaceT* view = static_cast<ViewT*>(*cell);
        return view;
    }
    mzComStringC typeKey() override { return ViewT::typeKey(); }

    static metaObjectInterfaceHlpC* create() { return new metaObjectInterfaceHelperC(); }

private:
    static void destroyPrototype(void* value) { delete static_cast<ViewT*>(value); }

    unsigned slot_;
};

// The registry singleton. As a server-state event of priority -5000 it
// clears its maps when the catalog server stops.
class metaObjectInterfaceHlpGlbC : public mzComServerStateEventC,
                                   public singletonT<metaObjectInterfaceHlpGlbC, -5000> {
    friend class singletonT<metaObjectInterfaceHlpGlbC, -5000>;

public:
    static constexpr const char* singletonName = "metaObjectInterfaceHlpGlbC";

    static metaObjectInterfaceHlpGlbC* getInstance() { return instance(); }

    // The index of the interface name (exact, case-sensitive); a new name
    // gets the next index. Callers keep the index in a static initialised
    // to -1 and ask only while it is -1 (metaInterfaceIndex).
    int getInterfaceIndex(const char* interfaceClassName);
    // Appends the factory to the interface's factories; false for an index
    // that was never handed out or a null factory.
    bool registerHelper(int index, metaHelperFactoryF factory);
    // The calling thread's prototype of the class registered for the key
    // under the interface; null when there is none (or for a bad index).
    metaObjectC* findPrototype(int index, const mzComStringC& key);

    unsigned serverInit() override { return 0; }
    // Clears the maps; the factories stay registered.
    unsigned serverDone() override;

    // The number of interface names handed out.
    int interfaceCount();

private:
    struct interfaceS {
        std::vector<metaHelperFactoryF> factories;
        std::map<mzComStringC, metaObjectInterfaceHlpC*> map;
    };

    metaObjectInterfaceHlpGlbC();
    ~metaObjectInterfaceHlpGlbC() override;

    void buildMaps();
    void clearMaps();

    rwSpinLockC lock_;
    std::vector<std::string> names_;
    bool built_ = false;
    std::vector<interfaceS> interfaces_;
};

// The index of the interface name, asked of the registry once and kept in
// the caller's static (initialised to -1).
int metaInterfaceIndex(int& cachedIndex, const char* interfaceClassName);

// A registration object: while the library loads, registers the helper of
// ViewT under the interface name.
//
//   static metaViewRegistrationT<metaObjectRefC, metaObjectCustomStorageC>
//       registerRef("metaObjectCustomStorageC");
template <class ViewT, class IfaceT>
class metaViewRegistrationT {
public:
    explicit metaViewRegistrationT(const char* interfaceClassName) {
        metaObjectInterfaceHlpGlbC* registry = metaObjectInterfaceHlpGlbC::getInstance();
        int index = registry->getInterfaceIndex(interfaceClassName);
        registered_ = registry->registerHelper(index, &metaObjectInterfaceHelperC<ViewT, IfaceT>::create);
    }
    bool registered() const { return registered_; }

private:
    bool registered_ = false;
};

// Binds a registered prototype to a node for one forwarded call: remembers
// the prototype's node, attaches the target node (not owned), and on
// destruction (also when an exception passes) attaches the remembered node
// again (not owned).
template <class IfaceT>
class metaPrototypeGuardT {
public:
    metaPrototypeGuardT(IfaceT* prototype, metaTreePtrT node) : prototype_(prototype) {
        if (!prototype_) return;
        previous_ = prototype_->getTreePtr();
        prototype_->attach(node, 0);
    }
    ~metaPrototypeGuardT() {
        if (prototype_) prototype_->attach(previous_, 0);
    }
    metaPrototypeGuardT(const metaPrototypeGuardT&) = delete;
    metaPrototypeGuardT& operator=(const metaPrototypeGuardT&) = delete;

private:
    IfaceT* prototype_;
    metaTreePtrT previous_;
};
