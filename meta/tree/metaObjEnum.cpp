#include "metaObjEnum.h"

#include <map>

// The enumerator's state. visited holds every child delivered since the
// last repositioning, by node number (stable while a node lives, distinct
// between live nodes), so that a restart skips them.
class metaObjEnumCPrivate : public PPrivateData<metaObjEnumC> {
public:
    explicit metaObjEnumCPrivate(PPrivateData<metaObjEnumC>** ownerSlot) : PPrivateData(ownerSlot) {}

    // Clears the delivered set and stands on node (its parent becomes the
    // parent walked); with a null node the enumerator stands on nothing
    // below parentHint.
    void positionOn(metaTreePtrT node, metaTreePtrT parentHint) {
        visited.clear();
        current = metaTreePtrT();
        parent = node ? node.getParent() : parentHint;
        stamp = parent ? metaTreeGetStamp() : 0;
        if (node) moveTo(node);
    }

    // Stands on the first node from candidate on that was not delivered yet
    // and records it; on nothing when every one was.
    void moveTo(metaTreePtrT candidate) {
        while (candidate && visited.count(metaTreeGetNodeNumber(candidate))) candidate = candidate.getNext();
        if (candidate) visited.emplace(metaTreeGetNodeNumber(candidate), candidate);
        current = candidate;
    }

    std::map<int32_t, metaTreePtrT> visited;
    metaTreePtrT parent;
    metaTreePtrT current;
    uint32_t stamp = 0;
    bool fixed = false;
};

metaObjEnumCPrivate* metaObjEnumC::d() const { return static_cast<metaObjEnumCPrivate*>(privateData_); }

metaObjEnumC::metaObjEnumC() { privateData_ = new metaObjEnumCPrivate(&privateData_); }

metaObjEnumC::metaObjEnumC(metaTreePtrT node, bool fixed) : metaObjEnumC() {
    d()->fixed = fixed;
    d()->positionOn(node, metaTreePtrT());
}

metaObjEnumC::metaObjEnumC(const metaObjEnumC& other, bool fixed) : metaObjEnumC() {
    d()->fixed = fixed;
    metaTreePtrT current = other.getCurrent();
    d()->positionOn(current, other.d() ? other.d()->parent : metaTreePtrT());
}

metaObjEnumC::metaObjEnumC(const metaObjEnumC& other) : metaObjEnumC(other, other.isFixed()) {}

metaObjEnumC::metaObjEnumC(metaObjEnumC&& other) noexcept : privateData_(other.privateData_) {
    other.privateData_ = nullptr;
    if (privateData_) privateData_->rebind(&privateData_);
}

metaObjEnumC::~metaObjEnumC() { deletePrivateData(privateData_); }

metaObjEnumC& metaObjEnumC::operator=(const metaObjEnumC& other) {
    if (this == &other) return *this;
    if (!d()) privateData_ = new metaObjEnumCPrivate(&privateData_);
    metaTreePtrT current = other.getCurrent();
    d()->fixed = other.isFixed();
    d()->positionOn(current, other.d() ? other.d()->parent : metaTreePtrT());
    return *this;
}

metaObjEnumC& metaObjEnumC::operator=(metaTreePtrT node) {
    if (!d()) privateData_ = new metaObjEnumCPrivate(&privateData_);
    d()->positionOn(node, metaTreePtrT());
    return *this;
}

void metaObjEnumC::rewind() {
    if (!d() || !d()->parent) return;
    d()->positionOn(d()->parent.getFirstChild(), d()->parent);
}

bool metaObjEnumC::isValid() const {
    refresh(false);
    return d() && d()->current;
}

metaTreePtrT metaObjEnumC::getCurrent() const {
    refresh(false);
    return d() ? d()->current : metaTreePtrT();
}

bool metaObjEnumC::keyEquals(const mzComStringC& key) const {
    metaTreePtrT current = getCurrent();
    return metaTreeKeyEquals(current, key);
}

int metaObjEnumC::getCount() const {
    metaTreePtrT current = getCurrent();
    return current ? metaTreeCountFrom(current) : 0;
}

bool metaObjEnumC::hasNext() const {
    metaTreePtrT current = getCurrent();
    return current && current.getNext();
}

bool metaObjEnumC::isFixed() const { return d() && d()->fixed; }

bool metaObjEnumC::next() {
    metaObjEnumCPrivate* p = d();
    if (!p) return false;
    if (!p->fixed && p->parent) {
        uint32_t stamp = metaTreeGetStamp();
        if (stamp != p->stamp) {
            // The current node may be gone: start again without touching it.
            p->stamp = stamp;
            p->moveTo(p->parent.getFirstChild());
            return bool(p->current);
        }
    }
    if (!p->current) return false;
    metaTreePtrT following = p->current.getNext();
    if (!following) return false;
    p->moveTo(following);
    return bool(p->current);
}

bool metaObjEnumC::refresh(bool force) const {
    metaObjEnumCPrivate* p = d();
    if (!p || p->fixed || !p->parent) return false;
    uint32_t stamp = metaTreeGetStamp();
    if (stamp == p->stamp) return false;
    metaTreePtrT first = p->parent.getFirstChild();
    if (!force) {
        // Compared by identity only: the current node may have been freed.
        for (metaTreePtrT n = first; n; n = n.getNext())
            if (n == p->current) return false;
        p->current = metaTreePtrT();
    }
    p->stamp = stamp;
    p->moveTo(first);
    return true;
}
