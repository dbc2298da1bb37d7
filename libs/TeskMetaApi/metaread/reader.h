// The meta tree reader: builders process a meta tree as a sequence of
// commands. Each top-level node is a name token whose key names the command
// ("PART", "ASSEMBLY", "SKETCH", ...) and whose children are its arguments.
// metaReaderC walks a chain of such nodes and hands each one's first child
// to the node handler (metaComC) registered for its key; handlers may call
// back into the reader for nested nodes.
//
// Errors of the walk are thrown as metaApiErrorC; the reader catches
// nothing, and a handler's exceptions pass through unchanged. When the
// channel "tarvenn.codetrack" admits it, each dispatch is recorded at level
// 10000 and execute and exeNode run inside trace frames at level 5000, with
// an exception leaving a frame recorded at 40000 ("Exception in ").
//
// A reader is used by one thread; nothing is locked.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "blockArray.h"
#include "metaTreeApi.h"
#include "mzComString.h"

class metaReaderC;

// A node handler for one key.
class metaComC {
public:
    explicit metaComC(const mzComStringC& key) : key(key) {}
    virtual ~metaComC() = default;
    metaComC(const metaComC&) = delete;
    metaComC& operator=(const metaComC&) = delete;

    // Runs the command; firstChild is the command node's first child (null
    // for a node without children), through whose parent the command node
    // itself is reached.
    virtual void execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) = 0;

    mzComStringC key;
};

// The reader's error; what() is the message.
class metaApiErrorC : public std::runtime_error {
public:
    explicit metaApiErrorC(const mzComStringC& message);
};

class metaReaderC {
public:
    // ownsHandlers: the reader deletes its handlers when it is destroyed.
    metaReaderC() : metaReaderC(1) {}
    explicit metaReaderC(int ownsHandlers);
    virtual ~metaReaderC();
    metaReaderC(const metaReaderC&) = delete;
    metaReaderC& operator=(const metaReaderC&) = delete;

    // Appends the handler; of several handlers for one key only the first
    // added is ever called.
    void addHandler(metaComC* handler);

    // Dispatches root and each following sibling (without forcing, so a
    // node whose key has no handler is skipped). Throws "Run to empty Node"
    // for a null root.
    virtual void execute(metaTreePtrT root, void* data);
    // Dispatches one node: "Exe to a NULL node" for null, "non name token"
    // for a node without key, and, with forceClass, "unknown commando:" and
    // the key for a key without handler.
    virtual void exeNode(metaTreePtrT node, void* data, int forceClass);
    // Called when a dispatched node's source location differs from the
    // last one; the base does nothing.
    virtual void locationChanged(uint32_t location) {}

    // Stores the node's location and calls locationChanged when it differs
    // from the stored one.
    void checkLocation(metaTreePtrT node);

    uint32_t location() const { return location_; }
    void* context() const { return context_; }
    void setContext(void* context) { context_ = context; }

protected:
    blockArrayT<metaComC*, 8> handlers_;
    void* context_ = nullptr;  // for derived readers
    uint32_t location_ = 0;
    int ownsHandlers_;

private:
    void runExecute(metaTreePtrT root, void* data);
    void runExeNode(metaTreePtrT node, void* data, int forceClass);
};
