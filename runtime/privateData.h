// PPrivateData: the base of the private parts that some classes keep behind
// one pointer (the owner's d or privateData_ field).
//
// A private part can know its owner object (owner), and it can know the
// owner's pointer to it: then it clears that pointer when it goes away, so
// that an owner never keeps a dangling pointer. deletePrivateData deletes
// what an owner holds through such a pointer.
#pragma once

template <class OwnerT>
class PPrivateData {
public:
    // A part that knows its owner object.
    explicit PPrivateData(OwnerT* o) noexcept : owner(o), ownerSlot_(nullptr) {}
    // A part that knows the owner's pointer to it.
    explicit PPrivateData(PPrivateData** ownerSlot) noexcept : owner(nullptr), ownerSlot_(ownerSlot) {}
    virtual ~PPrivateData() {
        if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    }
    PPrivateData(const PPrivateData&) = delete;
    PPrivateData& operator=(const PPrivateData&) = delete;

    // The owner's pointer moved (the owner was moved): follow it.
    void rebind(PPrivateData** ownerSlot) noexcept { ownerSlot_ = ownerSlot; }

    OwnerT* owner;  // not owned; null for a part that knows only the pointer

private:
    PPrivateData** ownerSlot_;
};

template <class OwnerT>
void deletePrivateData(PPrivateData<OwnerT>*& slot) {
    delete slot;  // its destructor clears slot
    slot = nullptr;
}
