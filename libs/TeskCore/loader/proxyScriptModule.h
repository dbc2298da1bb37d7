// Script modules: scripting objects that the catalog engine can use as a
// script module ("mzScriptModulI") whose methods are the symbols of a symbol
// table ("mzScriptSymbolTableI"). A symbol looked up by name is a small
// object bound to the module object and that method name: whatever name it
// is then called with, it calls the bound method.
//
// The library registers two module classes, cppProxyModuleC and
// vbsProxyModuleC; their method tables are empty. Further module classes
// derive from proxyScriptModuleBaseC and list their methods as usual.
//
// Also two helpers for scripting wrappers that keep a wrapped dispatch
// beside their scripting object: fetching it on first need, and running a
// named item of the wrapped object's script code bag ("mzScriptCodeBagI").
#pragma once

#include "mzComBase.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"

// ---------------------------------------------------------------------------
// The engine's module interfaces. Operations in slot order after the three
// of mzIUnknown; the engine defines those that a module of this library
// answers with 1.

struct mzScriptModulI : mzIUnknown {
    // The module object's call by name.
    virtual unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                  mzComVariantC& result, mzComPtrT<mzIException>& exception) = 0;  // 3
    // The module object's three module operations.
    virtual unsigned moduleOperation1(mzIUnknown* context) = 0;  // 4
    virtual unsigned moduleOperation2(mzIUnknown* context) = 0;  // 5
    virtual unsigned moduleOperation3(mzIUnknown* context) = 0;  // 6
    // The module's "mzScriptSymbolTableI" into the cell; 0.
    virtual unsigned getSymbolTable(mzIUnknown** cell) = 0;  // 7
    // Empties the cell and answers 1: the module has no such object.
    virtual unsigned reserved8(mzIUnknown** cell) = 0;  // 8
    virtual unsigned reserved9() = 0;                   // 9
    virtual unsigned reserved10() = 0;                  // 10
    virtual unsigned reserved11() = 0;                  // 11
    virtual unsigned reserved12() = 0;                  // 12
};

struct mzScriptSymbolTableI : mzIUnknown {
    virtual unsigned reserved3() = 0;  // 3
    // A symbol for the module's method of that name (a call, a put or a
    // get) into the cell, 0; 1 with the cell unchanged when the module has
    // no such method. The first and third arguments are not read.
    virtual unsigned lookupSymbol(void* scope, const mzComStringC& name, void* options, mzIUnknown** cell) = 0;  // 4
    virtual unsigned reserved5() = 0;  // 5
    virtual unsigned reserved6() = 0;  // 6
    virtual unsigned reserved7() = 0;  // 7
};

// A wrapped object's store of script code items. The item found by name is
// then run with the caller's symbol table and arguments.
struct mzScriptCodeBagI : mzIUnknown {
    virtual unsigned getItem(const mzComStringC& name, mzIUnknown** item) = 0;  // 3
    virtual unsigned runItem(mzIUnknown* item, mzIUnknown* symbolTable, const mzComVariantArrayC& arguments,
                             mzComVariantC& result) = 0;  // 4
};

MZ_INTERFACE_ID(mzScriptModulI, IID_mzScriptModulI)
MZ_INTERFACE_ID(mzScriptSymbolTableI, IID_mzScriptSymbolTableI)
MZ_INTERFACE_ID(mzScriptCodeBagI, IID_mzScriptCodeBagI)

// ---------------------------------------------------------------------------
// Module objects.

// What the module classes share: the two module interfaces as tear-offs and
// the three module operations after the operations of proxyObjectC. Not a
// scripting class of its own: its classes name proxyObjectC as their base.
class proxyScriptModuleBaseC : public proxyObjectC {
public:
    // "mzScriptModulI" gives a new moduleTargetC, "mzScriptSymbolTableI" a
    // new tableTargetC; every other ID goes to proxyObjectC.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;

    // The engine defines what they mean; a module of this library keeps no
    // module state, so each answers 1 and does nothing.
    virtual unsigned moduleOperation1(mzIUnknown* context);
    virtual unsigned moduleOperation2(mzIUnknown* context);
    virtual unsigned moduleOperation3(mzIUnknown* context);

protected:
    proxyScriptModuleBaseC() = default;
};

class cppProxyModuleC : public proxyScriptModuleBaseC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
};

class vbsProxyModuleC : public proxyScriptModuleBaseC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
};

// The module interface of a module object.
class moduleTargetC : public mzComTearOffIfaceT<mzScriptModulI, proxyScriptModuleBaseC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                          mzComVariantC& result, mzComPtrT<mzIException>& exception) override;
    unsigned moduleOperation1(mzIUnknown* context) override;
    unsigned moduleOperation2(mzIUnknown* context) override;
    unsigned moduleOperation3(mzIUnknown* context) override;
    unsigned getSymbolTable(mzIUnknown** cell) override;
    unsigned reserved8(mzIUnknown** cell) override;
    unsigned reserved9() override;
    unsigned reserved10() override;
    unsigned reserved11() override;
    unsigned reserved12() override;
};

// The symbol table of a module object: its symbols are its methods.
class tableTargetC : public mzComTearOffIfaceT<mzScriptSymbolTableI, proxyScriptModuleBaseC> {
public:
    // A symbol: bound to the module object (its controlling object when it
    // has one) and one method name. Its call by name calls that method,
    // whatever name it is given.
    struct proxyTargetS : public mzComDispatchBaseC {
        proxyTargetS(const mzComStringC& method, const mzComPtrT<mzIDispatch>& module)
            : name(method), target(module) {}
        unsigned invokeByName(const mzComStringC& ignoredName, unsigned flags, const mzComVariantArrayC& arguments,
                              mzComVariantC& result, mzComPtrT<mzIException>& exception) override;

        mzComStringC name;
        mzComPtrT<mzIDispatch> target;
    };

    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned reserved3() override;
    unsigned lookupSymbol(void* scope, const mzComStringC& name, void* options, mzIUnknown** cell) override;
    unsigned reserved5() override;
    unsigned reserved6() override;
    unsigned reserved7() override;
};

// ---------------------------------------------------------------------------
// Helpers of scripting wrappers around a wrapped dispatch.

// Fetches the wrapped dispatch through the wrapper's fetch operation when
// the cell is still empty.
template <class W>
void proxyEnsureWrappedDispatch(W& wrapper, mzComPtrT<mzIDispatch>& wrapped,
                                unsigned (W::*fetch)(mzComPtrT<mzIDispatch>& cell)) {
    if (!wrapped) (wrapper.*fetch)(wrapped);
}

// Runs the named item of the wrapped object's code bag with the object's
// symbol table and the single argument 42. 0 on success; 1 when the wrapped
// object is missing or has no code bag, the item is not found, the object
// has no symbol table or the item fails.
unsigned proxyRunCodeBagItem(proxyObjectC& object, mzIDispatch* wrapped, const mzComStringC& item);
