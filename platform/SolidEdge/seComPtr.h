// A counted reference to a COM interface.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace sestandin {

template <class T>
class seComPtrT {
public:
    seComPtrT() = default;
    seComPtrT(T* p) : p_(p) {  // takes a new reference
        if (p_) p_->AddRef();
    }
    seComPtrT(const seComPtrT& other) : seComPtrT(other.p_) {}
    seComPtrT(seComPtrT&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~seComPtrT() { reset(); }

    seComPtrT& operator=(const seComPtrT& other) {
        seComPtrT copy(other);
        std::swap(p_, copy.p_);
        return *this;
    }
    seComPtrT& operator=(seComPtrT&& other) noexcept {
        seComPtrT moved(std::move(other));
        std::swap(p_, moved.p_);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static seComPtrT adopt(T* p) {
        seComPtrT r;
        r.p_ = p;
        return r;
    }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    // For out parameters: releases what is held first.
    T** put() {
        reset();
        return &p_;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    template <class U>
    seComPtrT<U> as(REFIID iid) const {
        seComPtrT<U> r;
        if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(r.put()));
        return r;
    }

private:
    T* p_ = nullptr;
};

}  // namespace sestandin
