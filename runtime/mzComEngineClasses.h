// Helpers for modules that serve classes themselves: a class module that
// registers its factories and marshaller entries with the engine when the
// server starts, and a default class factory over ready objects and creator
// functions.
#pragma once

#include <map>
#include <vector>

#include "baseRuntime.h"
#include "mzComBase.h"
#include "mzComServerState.h"
#include "mzComString.h"

// Returns a new class factory object whose count is still 0 (the module
// takes the references it needs).
typedef mzIUnknown* (*mzComFactoryCreatorF)();

// A server-state event of priority 10000. At serverInit it calls
// declareClasses, registers every factory made by the declared creators with
// the engine (in declaration order) and every declared handler with the
// thread marshaller (by ID order); at serverDone it revokes the factories and
// empties its tables. A derived module calls initIfServerRunning as the last
// step of its constructor.
class mzComClassModule : public mzComServerStateEventC {
public:
    mzComClassModule();
    ~mzComClassModule() override;
    mzComClassModule(const mzComClassModule&) = delete;
    mzComClassModule& operator=(const mzComClassModule&) = delete;

    unsigned serverInit() override;
    unsigned serverDone() override;
    // Fills the tables through the three adders.
    virtual void declareClasses() = 0;

    // The number of factories registered with the engine now.
    size_t registeredFactoryCount() const;

protected:
    void addFactoryCreator(mzComFactoryCreatorF creator);
    // Entries of the marshaller's first and second registration operation.
    void addMarshallerEntry(const mzIIDS& id, void* handler);
    void addMarshallerEntry2(const mzIIDS& id, void* handler);

private:
    struct privateS;
    privateS* d_;
};

class mzComDefaultClassFactory;

// Makes an object of a class of the factory into the cell; 0 on success.
typedef unsigned (*mzComClassCreatorF)(mzComDefaultClassFactory* factory, mzIUnknown* outer, mzIUnknown** cell);

// The callback of listClasses: its first own operation receives each class.
// listClasses is handed this interface's pointer (not another interface of
// the object).
struct mzIClassListCallback : mzIUnknown {
    virtual unsigned classListed(mzIClassFactory* factory, const mzIIDS& classId, const mzComStringC& modulePath) = 0;
};

// A class factory over two maps keyed by class ID (names match ignoring
// case): ready objects handed out as they are, and creator functions.
class mzComDefaultClassFactory : public mzComBaseC, public mzIClassFactory {
public:
    mzComDefaultClassFactory();
    ~mzComDefaultClassFactory() override;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    MZCOM_FORWARD_REFCOUNT_TO_BASE()

    // The ready object's "mzIUnknown", else the creator's result (run
    // without the lock held, so a creator may use the factory); 1 for an
    // unknown class.
    unsigned createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) override;
    // Each creator's class with the file path of the module holding the
    // creator, in ID order. changeCounter is not used.
    unsigned listClasses(mzIUnknown* callback, int* changeCounter) override;

    // Add an entry; an existing entry for the same ID is kept. The ready
    // object gets a reference of the factory's.
    void addObject(const mzIIDS& classId, mzIUnknown* object);
    void addCreator(const mzIIDS& classId, mzComClassCreatorF creator);

private:
    struct idLessS {
        bool operator()(const mzIIDS& a, const mzIIDS& b) const { return a < b; }
    };
    std::map<mzIIDS, mzComPtrT<mzIUnknown>, idLessS> objects_;
    std::map<mzIIDS, mzComClassCreatorF, idLessS> creators_;
    lazyCriticalSectionC lock_;
};
