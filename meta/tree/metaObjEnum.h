// metaObjEnumC: walks the children of one node, one sibling after the other,
// and stays usable while its owner edits the tree. A live enumerator notices
// an edit through the library's change stamp and starts again from the first
// child, skipping every child it has already delivered: no child is handled
// twice, and children added in front of the current position are still met.
// A fixed enumerator never restarts; it is a plain sibling cursor.
//
//   metaObjEnumC e = view.getChildEnum();
//   for (bool valid = e.isValid(); valid; valid = e.next())
//       if (e.keyEquals(key)) handle(e.getCurrent());
#pragma once

#include "metaTreeApi.h"
#include "privateData.h"

class metaObjEnumCPrivate;

class metaObjEnumC {
public:
    // No parent, no current node, not fixed.
    metaObjEnumC();
    // Positioned on node (null: an empty enumerator).
    metaObjEnumC(metaTreePtrT node, bool fixed);
    // Positioned on the other's current node, with only that node delivered.
    metaObjEnumC(const metaObjEnumC& other, bool fixed);
    metaObjEnumC(const metaObjEnumC& other);
    // Takes the other's whole state; the other is left empty.
    metaObjEnumC(metaObjEnumC&& other) noexcept;
    ~metaObjEnumC();

    // Repositions on the other's current node and takes its fixed flag.
    metaObjEnumC& operator=(const metaObjEnumC& other);
    // Repositions on node and keeps the own fixed flag.
    metaObjEnumC& operator=(metaTreePtrT node);

    // Back to the parent's first child with nothing delivered.
    void rewind();

    // The queries first run refresh(false).
    bool isValid() const;
    metaTreePtrT getCurrent() const;
    bool keyEquals(const mzComStringC& key) const;
    // Nodes from the current one to the end of its chain; 0 without one.
    int getCount() const;
    bool hasNext() const;
    bool isFixed() const;

    // Moves to the next child not delivered yet; false when there is none
    // (the current node then stays where it is).
    bool next();
    // A live enumerator whose tree changed restarts from the first child,
    // unless (without force) it still finds its current node among the
    // children. True when it restarted.
    bool refresh(bool force) const;

private:
    metaObjEnumCPrivate* d() const;

    PPrivateData<metaObjEnumC>* privateData_ = nullptr;
};
