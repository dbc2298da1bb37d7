// Node handles and the base of every typed view of a meta tree.
//
// metaObjectVirtualDataBaseC is the handle: the node pointer and the owned
// bit. An owned handle holds an unattached root (or a detached subtree) and
// releases it when it lets go of it; an unowned handle only points into a
// tree that somebody else owns. Ownership never passes implicitly: assigning
// from an owning handle makes an independent owned copy, assigning from a
// non-owning one shares the node.
//
// metaObjectC has the handle as a virtual base, so a view that inherits
// several view bases still has exactly one handle. Whichever constructor of
// a view's hierarchy binds a node first wins; the others leave a bound
// handle alone. Views hold no data of their own (containers add their child
// cache). Every attribute of a node is a child under a fixed key; the child
// lookup and editing operations below find, create, replace, move and
// remove such children. Nothing throws; operations on an empty view answer
// null, 0, false or an empty string and change nothing.
#pragma once

#include <cstdint>

#include "blockArray.h"
#include "metaObjEnum.h"
#include "metaTreeApi.h"

class metaObjectVirtualDataBaseC {
public:
    metaObjectVirtualDataBaseC() noexcept = default;
    metaObjectVirtualDataBaseC(metaTreePtrT node, int owned) noexcept;
    // Assigns from the source (see operator=); when the source had a node
    // and owned is not -1, the owned bit then becomes (owned != 0). With
    // owned 0 the handle shares the source's node even when the source owns
    // it.
    metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& source, int owned);
    metaObjectVirtualDataBaseC(const metaObjectVirtualDataBaseC& source);
    virtual ~metaObjectVirtualDataBaseC();

    // Lets go of the own node (released when owned), then takes a copy of
    // an owned source node or shares an unowned one, with the source's
    // owned bit. Self-assignment changes nothing.
    metaObjectVirtualDataBaseC& operator=(const metaObjectVirtualDataBaseC& source);

    // Lets go of the own node (released when owned; not when it is the
    // given node itself) and holds node with owned = (owned != 0).
    void attach(metaTreePtrT node, int owned);

    metaTreePtrT getTreePtr() const noexcept { return node_; }
    bool isOwned() const noexcept { return (flags_ & kOwned) != 0; }

protected:
    static constexpr uint32_t kOwned = 1;

    void bindFrom(const metaObjectVirtualDataBaseC& source, int owned);
    void setOwned(bool owned) noexcept { flags_ = owned ? kOwned : 0; }
    void letGo() noexcept;

    uint32_t flags_ = 0;
    metaTreePtrT node_;
};

// Predicates of the child searches.
class metaNodeCompareInterfaceC {
public:
    virtual ~metaNodeCompareInterfaceC() = default;
    // Non-zero when the node matches.
    virtual int matches(metaTreePtrT node) = 0;
};

// A name token whose key equals the text exactly (case-sensitive).
class metaNodeCompareKeyC : public metaNodeCompareInterfaceC {
public:
    explicit metaNodeCompareKeyC(const mzComStringC& key) : key_(key), matcher_(key_) {}
    int matches(metaTreePtrT node) override;

private:
    mzComStringC key_;
    metaTreeKeyMatcherC matcher_;
};

// The (n+1)-th node with the key: each key match while the counter is above
// 0 counts it down and answers no. The counter is consumed, so one object
// serves one search.
class metaNodeCompareKeyNrC : public metaNodeCompareInterfaceC {
public:
    metaNodeCompareKeyNrC(const mzComStringC& key, int n) : key_(key), matcher_(key_), n_(n) {}
    int matches(metaTreePtrT node) override;

private:
    mzComStringC key_;
    metaTreeKeyMatcherC matcher_;
    int n_;
};

// The constructors every view class offers: from a node with an owned flag,
// from another view (owned -1 keeps the source's flag), and empty. The copy
// constructor and assignment are the implicit ones, which go through the
// shared handle's rules.
#define META_VIEW_CONSTRUCTORS(cls, base)                                                  \
    cls() = default;                                                                       \
    cls(metaTreePtrT node, int owned) : base(node, owned) {}                              \
    cls(const metaObjectVirtualDataBaseC& source, int owned) : base(source, owned) {}

// Tags of the loading constructors.
struct metaLoadFileS {};
struct metaParseTextS {};

class metaObjectC : public virtual metaObjectVirtualDataBaseC {
public:
    metaObjectC() noexcept = default;
    // Binds the node, only while the handle is still empty.
    metaObjectC(metaTreePtrT node, int owned);
    // As the handle's constructor from a view, only while the handle is
    // empty; owned -1 keeps the source's bit.
    metaObjectC(const metaObjectVirtualDataBaseC& source, int owned);
    metaObjectC(const metaObjectC& source);
    // A new unattached node with the key.
    metaObjectC(const mzComStringC& key, int owned);
    // A tree loaded from a file or parsed from text. With owned set the view
    // owns a copy of the loaded tree (the loaded one is released at once);
    // with owned clear it holds the loaded root itself, unowned, and nothing
    // releases that tree. Empty when loading fails.
    metaObjectC(metaLoadFileS, const mzComStringC& fileName, int owned, int resolveStorage);
    metaObjectC(metaParseTextS, const mzComStringC& text, int owned, int resolveStorage);
    ~metaObjectC() override;

    metaObjectC& operator=(const metaObjectC& source) = default;

    // -- The node -----------------------------------------------------------
    bool isValid() const { return bool(node_); }
    bool hasKey() const;
    // Empty when the view is empty or the node has no key.
    mzComStringC getKey() const;
    // Exact, case-sensitive.
    bool keyEquals(const mzComStringC& text) const;
    bool setKey(const mzComStringC& text);
    int compare(const metaObjectVirtualDataBaseC& other, int flags) const;
    // Removes children and value.
    void clear();
    // Unlinks the node from its parent; owned 1 makes the view its owner.
    bool detach(int owned);
    // A new unattached copy: variant 0 takes the following siblings along,
    // any other variant the node alone.
    metaTreePtrT copyNode(int variant) const;
    // Replaces the node's value (unless keepValue) and children by copies of
    // the source's.
    void assignContent(metaTreePtrT source, int keepValue);
    mzComStringC getText(int a, int b) const;
    int saveFile(const mzComStringC& path, int a, int b) const;

    // -- Searches over a sibling chain ---------------------------------------
    // Tests the cursor and each following sibling; a node that does not
    // match is searched into first while depth is not 0 (negative: no
    // limit). The cursor ends on the node the result was found at or below
    // (null when the chain ended).
    static metaTreePtrT findMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth);
    static metaTreePtrT findNextMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth);
    // Backwards over the previous siblings; descents search forwards.
    static metaTreePtrT findPreviousMatch(metaTreePtrT& cursor, metaNodeCompareInterfaceC& predicate, int depth);
    static int countMatches(metaTreePtrT first, metaNodeCompareInterfaceC& predicate, int depth);
    static metaTreePtrT findMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth);
    static metaTreePtrT findNextMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth);
    static metaTreePtrT findPreviousMatch(metaTreePtrT& cursor, const mzComStringC& key, int depth);
    static int countMatches(metaTreePtrT first, const mzComStringC& key, int depth);

    // -- Lookup ---------------------------------------------------------------
    metaTreePtrT findChild(const mzComStringC& key) const;
    // The (n+1)-th child with the key.
    metaTreePtrT findChildNr(int n, const mzComStringC& key) const;
    bool hasChild(const mzComStringC& key) const;
    // The first child with the key, appended as last child when missing.
    metaTreePtrT getOrCreateChild(const mzComStringC& key);
    metaTreePtrT getOrCreateChild(const char* key);
    metaTreePtrT getChildAt(int index) const;
    int getChildCount() const;
    int countChildrenWithKey(const mzComStringC& key) const;
    metaTreePtrT getParent() const;
    // A live enumerator on the first child; empty for an empty view.
    metaObjEnumC getChildEnum() const;
    // The nearest ancestor with the key; the parent for an empty key.
    metaTreePtrT findAncestor(const mzComStringC& key) const;
    // The outermost ancestor with the key; the topmost one for an empty key.
    metaTreePtrT findOutermostAncestor(const mzComStringC& key) const;
    // The first node from root's node on that matches the query view's first
    // child (query mode 1); null when the query view has no child.
    static metaTreePtrT queryFirst(const metaObjectC& queryView, const metaObjectC& root);
    // Every result of repeating that query from the sibling after the last
    // result, appended to out; returns how many.
    static int queryAll(const metaObjectC& queryView, const metaObjectC& root, blockArrayT<metaTreePtrT, 8>& out);

    // -- Creation and insertion (each returns the node added, or null) --------
    // A new child with the key at the end, holding value (or its copy) as
    // its child when value is not null. Returns the keyed node.
    metaTreePtrT appendNewChild(const mzComStringC& key, metaTreePtrT value = metaTreePtrT(), int copy = 0);
    metaTreePtrT appendChild(metaTreePtrT node, int copy);
    // In front of before when that is set, else behind after when that is
    // set, else at the end.
    metaTreePtrT insertChild(metaTreePtrT before, metaTreePtrT after, metaTreePtrT value, int copy);

    // -- Replacement -----------------------------------------------------------
    // The first child with the key, cleared (created at the end when
    // missing), then holding value (or its copy). Returns the child.
    metaTreePtrT setChild(const mzComStringC& key, metaTreePtrT value, int copy);
    metaTreePtrT setChildNr(int n, const mzComStringC& key, metaTreePtrT value, int copy);
    // Null, changing nothing, when there is no child at index.
    metaTreePtrT setChildAt(int index, metaTreePtrT value, int copy);

    // -- Moving and removing -----------------------------------------------------
    // Moves the child at from in front of the child that is at to before the
    // move (to -1: to the end). Returns the moved child; null when either
    // index has no child.
    metaTreePtrT moveChild(int from, int to);
    // Detach and release; true when one was removed.
    bool removeChild(const mzComStringC& key);
    bool removeChildAt(int index);
    bool removeChildNr(int n, const mzComStringC& key);

protected:
    // value, or its variant-0 copy, ready to be linked; null for null.
    static metaTreePtrT linkable(metaTreePtrT value, int copy);
    // Links node at the end of the children; releases a copy that could not
    // be linked. True when linked.
    bool appendOwnedOrCopy(metaTreePtrT parent, metaTreePtrT value, int copy);
};
