// The process-wide registry of scripting classes and the class factory
// through which the catalog engine creates them by name.
//
// Every scripting class announces its class-info record at server start
// through a static registration object:
//
//   static proxyAutoRegisterT<myClassC> registerMyClass;
//
// The factory keeps the records by class name (case-sensitive), by their
// creatable name (any letter case) and by ancestry, and answers the
// look-ups below. It is also a class factory known to the engine from the
// server's start to its stop: a class with a creatable name and a create
// function can then be created through the engine, as one shared instance
// when its record asks for it.
#pragma once

#include "baseRuntime.h"
#include "mzComBase.h"
#include "mzComServerState.h"
#include "mzComString.h"
#include "proxyClassInfo.h"

class proxyObjectC;
class proxyFactoryCPrivate;

// Receives the registered records of forEachClass.
class proxyClassVisitorC {
public:
    virtual ~proxyClassVisitorC() = default;
    virtual void visitClass(const proxyClassInfoS& record) = 0;
};

class proxyFactoryC : public singletonT<proxyFactoryC, -18000> {
    friend class singletonT<proxyFactoryC, -18000>;

public:
    static constexpr const char* singletonName = "proxyFactoryC";

    // Files the record under its class name (and its creatable name, when it
    // has one) together with every base record, recursively; a later record
    // of the same name replaces the earlier one. Adds 1 to the engine's
    // change counter per record filed, bases included.
    void registerClass(const proxyClassInfoS& record);

    // The record of that creatable name (any letter case), else of that
    // class name (exact case); null when there is none.
    const proxyClassInfoS* findClass(const mzComStringC& name) const;
    bool hasClass(const mzComStringC& name) const;
    // The found record has a create function.
    bool isCreatable(const mzComStringC& name) const;
    // A new object of the found record's create function (count 0); null
    // without a record or a function. No shared instance is involved.
    proxyObjectC* createObject(const mzComStringC& name) const;
    // The class name of the record of that creatable name into out; false
    // (out unchanged) when there is none.
    bool classNameOfCreatable(const mzComStringC& creatableName, mzComStringC& out) const;
    // The class derives, directly or not, from the ancestor; false for a
    // class never registered.
    bool inherits(const mzComStringC& className, const mzComStringC& ancestorName) const;
    // Every record in class-name order, visited without the factory's lock
    // held; a null visitor visits nothing.
    void forEachClass(proxyClassVisitorC* visitor) const;

    // The factory's class-factory interface, as the engine knows it.
    mzIClassFactory* classFactory() const;

private:
    proxyFactoryC();
    ~proxyFactoryC();

    proxyFactoryCPrivate* d;
};

// The factory, created on first use.
proxyFactoryC& proxyFactory();

// The static registration object of a scripting class X, whose static
// classInfo() returns its record: a server-state event of priority 80 that
// registers the record with the factory at every server start (at once when
// the server already runs). Also the class's static helpers.
template <class X>
class proxyAutoRegisterT : public mzComServerStateEventC {
public:
    proxyAutoRegisterT() : mzComServerStateEventC(80) { initIfServerRunning(); }
    proxyAutoRegisterT(const proxyAutoRegisterT&) = delete;
    proxyAutoRegisterT& operator=(const proxyAutoRegisterT&) = delete;

    unsigned serverInit() override {
        proxyFactory().registerClass(classInfo());
        return 0;
    }
    unsigned serverDone() override { return 0; }

    static const proxyClassInfoS& classInfo() { return X::classInfo(); }
    static mzComStringC className() { return mzComStringC(classInfo().className); }
    // In the name form, from the creatable name when the record has one,
    // else from the class name; made on first use.
    static const mzIIDS& classId() {
        static const mzIIDS id(classInfo().creatableName ? classInfo().creatableName : classInfo().className);
        return id;
    }
};
