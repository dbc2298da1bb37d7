/*
 * Makes module objects answer the engine's module and symbol-table interfaces, and registers the
 * two library module classes with the factory. Each query for either interface builds a new
 * tear-off bound to the module object, and both tear-offs pass their calls back to that object. A
 * looked-up symbol asks the object's private part whether a method of that name exists, then holds
 * the controlling object's dispatch together with the name. proxyRunCodeBagItem chains a code-bag
 * query, an item lookup and a symbol-table query, and stops with 1 at the first step that fails.
 */
#include "proxyScriptModule.h"

#include "proxyFactory.h"
#include "proxyObjectPrivate.h"

namespace {

template <class T>
unsigned storeModuleTearOff(proxyScriptModuleBaseC* owner, mzIUnknown** cell) {
    // The tear-off starts with a count of 0, and storing it in the cell gives it its first
    // reference.
    mzComStoreInCell(cell, new T(owner));
    return 0;
}

// Holds only the end marker, so neither library class adds a method to the map built from its
// record.
const proxyMethodEntryS noModuleMethods[] = {{nullptr, 0, 0, nullptr}};

// nativePointer uses these casts when the requested class name matches the record.
void* castToCppModule(proxyObjectC* object) { return static_cast<cppProxyModuleC*>(object); }
void* castToVbsModule(proxyObjectC* object) { return static_cast<vbsProxyModuleC*>(object); }

// The two module classes register with the factory at every server start.
proxyAutoRegisterT<cppProxyModuleC> registerCppModule;
proxyAutoRegisterT<vbsProxyModuleC> registerVbsModule;

}  // namespace

// ---------------------------------------------------------------------------

unsigned proxyScriptModuleBaseC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    // Returns before any tear-off exists, so a null cell leaves no unowned object behind.
    if (!cell) return 1;
    // These two IDs are checked before proxyObjectC, which would otherwise forward unknown IDs to
    // a controlling object.
    if (id == IID_mzScriptModulI()) return storeModuleTearOff<moduleTargetC>(this, cell);
    if (id == IID_mzScriptSymbolTableI()) return storeModuleTearOff<tableTargetC>(this, cell);
    return proxyObjectC::QueryInterface(id, cell);
}

unsigned proxyScriptModuleBaseC::moduleOperation1(mzIUnknown*) { return 1; }
unsigned proxyScriptModuleBaseC::moduleOperation2(mzIUnknown*) { return 1; }
unsigned proxyScriptModuleBaseC::moduleOperation3(mzIUnknown*) { return 1; }

const proxyClassInfoS& cppProxyModuleC::classInfo() {
    // The base list ends with null. Naming proxyObjectC lets method lookup and nativePointer go on
    // into its record.
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyClassInfoS info = {"cppProxyModuleC", &castToCppModule, bases, noModuleMethods,
                                         nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& cppProxyModuleC::getClassInfo() { return classInfo(); }

const proxyClassInfoS& vbsProxyModuleC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyClassInfoS info = {"vbsProxyModuleC", &castToVbsModule, bases, noModuleMethods,
                                         nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& vbsProxyModuleC::getClassInfo() { return classInfo(); }

// ---------------------------------------------------------------------------

unsigned moduleTargetC::invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                     mzComVariantC& result, mzComPtrT<mzIException>& exception) {
    return owner_->invokeByName(name, flags, arguments, result, exception);
}

unsigned moduleTargetC::moduleOperation1(mzIUnknown* context) { return owner_->moduleOperation1(context); }
unsigned moduleTargetC::moduleOperation2(mzIUnknown* context) { return owner_->moduleOperation2(context); }
unsigned moduleTargetC::moduleOperation3(mzIUnknown* context) { return owner_->moduleOperation3(context); }

unsigned moduleTargetC::getSymbolTable(mzIUnknown** cell) {
    // Answers 0 even when the query fails; the cell is then left as QueryInterface leaves it.
    if (cell) owner_->QueryInterface(IID_mzScriptSymbolTableI(), cell);
    return 0;
}

unsigned moduleTargetC::reserved8(mzIUnknown** cell) {
    mzComStoreInCell(cell, nullptr);
    return 1;
}

unsigned moduleTargetC::reserved9() { return 1; }
unsigned moduleTargetC::reserved10() { return 1; }
unsigned moduleTargetC::reserved11() { return 1; }
unsigned moduleTargetC::reserved12() { return 1; }

// ---------------------------------------------------------------------------

unsigned tableTargetC::proxyTargetS::invokeByName(const mzComStringC&, unsigned flags,
                                                  const mzComVariantArrayC& arguments, mzComVariantC& result,
                                                  mzComPtrT<mzIException>& exception) {
    // A symbol holding no dispatch fails the call.
    if (!target) return 1;
    // Uses the bound method name, not the name the caller passed.
    return target->invokeByName(name, flags, arguments, result, exception);
}

unsigned tableTargetC::reserved3() { return 1; }

unsigned tableTargetC::lookupSymbol(void*, const mzComStringC& name, void*, mzIUnknown** cell) {
    if (!cell) return 1;
    proxyScriptModuleBaseC* module = owner_;
    const proxyClassInfoS& record = module->getClassInfo();
    proxyObjectCPrivate* p = module->privatePart();
    // A name counts as found if it has a call, put or get method of any argument count. With the
    // empty tables above, no name is found.
    bool found = p->hasMethod(record, name, proxyKindCall) || p->hasMethod(record, name, proxyKindPut) ||
                 p->hasMethod(record, name, proxyKindGet);
    if (!found) return 1;
    mzComPtrT<mzIDispatch> target;
    // The symbol keeps a strong reference to the controlling object's dispatch, so the module
    // stays alive while the symbol exists.
    if (query(module->getControllingObject(), target) != 0 || !target) return 1;
    auto* symbol = new proxyTargetS(name, target);
    // The query gives the new symbol its first reference.
    symbol->QueryInterface(IID_mzIDispatch(), cell);
    return 0;
}

unsigned tableTargetC::reserved5() { return 1; }
unsigned tableTargetC::reserved6() { return 1; }
unsigned tableTargetC::reserved7() { return 1; }

// ---------------------------------------------------------------------------

unsigned proxyRunCodeBagItem(proxyObjectC& object, mzIDispatch* wrapped, const mzComStringC& item) {
    mzComPtrT<mzScriptCodeBagI> bag;
    if (query(wrapped, bag) != 0 || !bag) return 1;
    mzComPtrT<mzIUnknown> found;
    if (bag->getItem(item, found.cell()) != 0 || !found) return 1;
    mzComPtrT<mzScriptSymbolTableI> table;
    // A module object answers with its tableTargetC; other objects go through proxyObjectC's
    // lookup.
    if (query(&object, table) != 0 || !table) return 1;
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(42));
    mzComVariantC result;
    // Any nonzero status from runItem becomes 1, and the item's result is dropped.
    return bag->runItem(found.get(), table.get(), arguments, result) == 0 ? 0 : 1;
}
