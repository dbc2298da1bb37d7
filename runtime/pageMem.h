// A growable array whose elements live in blocks of 8: a block is appended
// when the last one is full, so an element keeps its address while others
// are appended. A new element starts as a value-initialised T.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class pageMemC {
public:
    static constexpr size_t blockSize = 8;

    pageMemC() = default;
    pageMemC(const pageMemC& other) { *this = other; }
    pageMemC& operator=(const pageMemC& other) {
        if (this == &other) return *this;
        clear();
        for (size_t i = 0; i < other.count(); ++i) append() = other[i];
        return *this;
    }

    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](size_t i) { return blocks_[i / blockSize][i % blockSize]; }
    const T& operator[](size_t i) const { return blocks_[i / blockSize][i % blockSize]; }

    // A new element at the end, value-initialised.
    T& append() {
        if (count_ == blocks_.size() * blockSize) blocks_.push_back(std::make_unique<T[]>(blockSize));
        T& slot = (*this)[count_++];
        slot = T();
        return slot;
    }
    void append(const T& value) { append() = value; }

    // Removes the element at i; the later ones move down by one.
    void removeAt(size_t i) {
        if (i >= count_) return;
        for (size_t k = i + 1; k < count_; ++k) (*this)[k - 1] = (*this)[k];
        --count_;
    }
    // The count drops to n (the blocks stay); a larger n is ignored.
    void setCount(size_t n) {
        if (n < count_) count_ = n;
    }
    // Frees every block.
    void clear() {
        blocks_.clear();
        count_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t count_ = 0;
};
