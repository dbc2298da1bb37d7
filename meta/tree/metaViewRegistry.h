// The view-class registry: which view class stands for a node key under a
// view interface.
//
// A node says what it is only through its key. Interfaces whose operations
// depend on the key (the custom-storage passes, the geometry operations, ...)
// look up, for a node's key, the prototype view of the class registered for
// that key under the interface's name, bind it to the node for one call
// (metaPrototypeRefT, metaPrototypeGuardT) and call the operation on it.
//
// Registration happens while the library loads: each registration hands a
// helper factory to the registry under its interface. The maps from key to
// helper are built from the factories on the first lookup, in registration
// order, so that of two classes registered for one key under one interface
// the later wins. When the catalog server stops the maps are cleared (the
// helpers and with them every thread's prototypes are deleted) and the next
// lookup builds them again from the same factories.
//
// Prototypes are per thread: each helper keeps one prototype view for each
// thread that asked, created on that thread's first call. A prototype is
// bound to a node only for the duration of one forwarded call.
//
// The classes of the view layer come from one table (metaViewClasses.cpp in
// velarix_meta), which says so to the registry once all its rows are in. A
// program that links this library without the table would find nothing for
// any node and quietly skip every forwarded operation; instead each of its
// lookups writes an error record and throws metaViewTableMissingC.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "metaObject.h"
#include "mzComServerState.h"
#include "rwSpinLock.h"
#include "baseRuntime.h"
#include "threadSlots.h"

// A helper of one registered view class: hands out the calling thread's
// prototype of the class and tells the class's node key.
class metaObjectInterfaceHlpC {
public:
    virtual ~metaObjectInterfaceHlpC() = default;
    // The calling thread's prototype view of the class (created on the
    // thread's first call), as the metaObjectC part reached through the
    // helper's Base.
    virtual metaObjectC* getPrototype() = 0;
    // The node key of the class.
    virtual mzComStringC typeKey() = 0;
};

// A lookup in a registry to which the table of view classes was never
// handed: the program lacks the view layer's table (velarix_meta).
class metaViewTableMissingC : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Creates a new helper; the registry owns what it returns.
typedef metaObjectInterfaceHlpC* (*metaHelperFactoryF)();

// The helper of view class T, handing its prototypes out through Base (T
// derives from Base; where T reaches an interface on several paths, Base
// picks the path whose overrides a forwarded call reaches). T has a default
// constructor (the prototype form) and a static typeKey().
//
// The helper owns one thread-local slot; each thread's value is that
// thread's prototype, an empty view created on the thread's first
// getPrototype. Freeing the slot (the helper's destruction) releases every
// thread's prototype.
template <class T, class Base>
class metaObjectInterfaceHelperC : public metaObjectInterfaceHlpC {
    static_assert(std::is_base_of_v<Base, T>, "the prototype is handed out through a base of its class");

public:
    metaObjectInterfaceHelperC() : slot_(mzTlsAlloc(&releasePrototype)) {}
    ~metaObjectInterfaceHelperC() override {
        mzTlsFree(slot_);
        slot_ = 0;
    }

    metaObjectC* getPrototype() override {
        void** cell = mzTlsValue(slot_);
        if (!cell) return nullptr;
        if (!*cell) *cell = newObject();  // a throwing constructor leaves the cell empty
        Base* base = static_cast<T*>(*cell);
        return static_cast<metaObjectC*>(base);
    }
    mzComStringC typeKey() override { return T::typeKey(); }

    // What a registration hands to the registry.
    static metaObjectInterfaceHlpC* createHelper() { return new metaObjectInterfaceHelperC(); }
    // A new prototype: an empty view of the class.
    static T* newObject() { return new T(); }
    // The slot's release callback for one thread's prototype.
    static void releasePrototype(void* prototype) { delete static_cast<T*>(prototype); }

private:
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
    // Throws metaViewTableMissingC, after an error record, while the table
    // of view classes has not been registered.
    metaObjectC* findPrototype(int index, const mzComStringC& key);

    // Called by the table of view classes once every row of it is
    // registered; lookups are answered from then on, for the life of the
    // process.
    void viewTableRegistered();
    bool hasViewTable();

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
    bool viewTable_ = false;
    std::vector<interfaceS> interfaces_;
};

// The index of the interface name, asked of the registry once and kept in
// the caller's static (initialised to -1).
int metaInterfaceIndex(int& cachedIndex, const char* interfaceClassName);

// The index of interface class I, cached once for the process: one static
// per interface class, shared by its registrations and its lookups. Threads
// that fill it at the same time write the same value.
template <class I>
int interfaceIndexOf(const char* interfaceName) {
    static int cachedIndex = -1;
    return metaInterfaceIndex(cachedIndex, interfaceName);
}

// A registration object: while the library loads, registers the helper of
// T (handed out through Base) under the interface name. The registered
// classes of the view layer are registered from one table
// (metaViewClasses.cpp); this object serves registrations of their own.
//
//   static metaViewRegistrationT<myViewC, myInterfaceC> registerMine("myInterfaceC");
template <class T, class Base>
class metaViewRegistrationT {
public:
    explicit metaViewRegistrationT(const char* interfaceClassName) {
        metaObjectInterfaceHlpGlbC* registry = metaObjectInterfaceHlpGlbC::getInstance();
        int index = registry->getInterfaceIndex(interfaceClassName);
        registered_ = registry->registerHelper(index, &metaObjectInterfaceHelperC<T, Base>::createHelper);
    }
    bool registered() const { return registered_; }

private:
    bool registered_ = false;
};

// Binds a prototype to a node for one forwarded call. The constructor
// remembers the prototype's node and attaches the target node (not owned);
// once the caller has activated the guard, its destruction (also when an
// exception passes) attaches the remembered node again (not owned). So a
// nested call on the same prototype leaves it on the node of the enclosing
// call, and the outermost call leaves it on the node it held before.
template <class I>
class metaPrototypeGuardT {
public:
    metaPrototypeGuardT(I* prototype, const metaTreePtrT& node) : prototype_(prototype) {
        if (!prototype_) return;
        previous_ = prototype_->getTreePtr();
        prototype_->attach(node, 0);
    }
    ~metaPrototypeGuardT() {
        if (active_ && prototype_) prototype_->attach(previous_, 0);
    }
    metaPrototypeGuardT(const metaPrototypeGuardT&) = delete;
    metaPrototypeGuardT& operator=(const metaPrototypeGuardT&) = delete;

    void activate() noexcept { active_ = true; }
    bool isActive() const noexcept { return active_; }

private:
    I* prototype_;
    metaTreePtrT previous_;
    bool active_ = false;
};

// The class registered for a node's key under interface I (which names
// itself in I::kInterfaceName): the calling thread's prototype of that
// class as an I, or null when the node is null, has no key, or no class is
// registered for the key under I (a class that is no I counts as none).
template <class I>
class metaPrototypeRefT {
public:
    explicit metaPrototypeRefT(const metaTreePtrT& node) : node_(node) {
        if (!node.hasKey()) return;
        metaObjectC* found = metaObjectInterfaceHlpGlbC::getInstance()->findPrototype(
            interfaceIndexOf<I>(I::kInterfaceName), node.getKey());
        prototype_ = dynamic_cast<I*>(found);
    }

    I* get() const noexcept { return prototype_; }
    const metaTreePtrT& node() const noexcept { return node_; }
    // A guard binding the prototype to the node; the caller activates it
    // before calling the operation.
    metaPrototypeGuardT<I> bind() const { return metaPrototypeGuardT<I>(prototype_, node_); }

private:
    I* prototype_ = nullptr;
    metaTreePtrT node_;
};

// The forwarding of an interface operation by node key: op on the calling
// thread's prototype of the class registered under I for self's node,
// bound to that node for the call. none when there is no such prototype or
// self is the prototype itself (the registered class keeps the forwarding
// default, which must not call itself again).
template <class I, class R, class OpF>
R metaForwardToPrototype(const I* self, R none, OpF&& op) {
    metaPrototypeRefT<I> ref(self->getTreePtr());
    I* prototype = ref.get();
    if (!prototype || prototype == self) return none;
    metaPrototypeGuardT<I> guard = ref.bind();
    guard.activate();
    return op(prototype);
}
