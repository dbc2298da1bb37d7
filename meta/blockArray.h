// blockArrayT: a growable array of fixed blocks of N elements. Element i
// lives in slot i % N of block i / N. Blocks are allocated whole, with every
// slot initialised (null pointers, zero values, default-constructed objects),
// and stay at their address until the array is destroyed, so an element
// never moves while the array lives; growing copies only the table of block
// pointers, which grows by one pointer per block.
//
// The count may be set back (resize) while the blocks stay allocated for
// reuse: the child caches and node lists refill that way. An allocation that
// fails throws std::bad_alloc and leaves the array as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

template <class T, unsigned N>
class blockArrayT {
    static_assert(N > 0, "a block holds at least one element");

public:
    blockArrayT() noexcept = default;
    blockArrayT(const blockArrayT& other) : blockArrayT() {
        resize(other.count_);
        for (uint64_t i = 0; i < other.count_; ++i) (*this)[i] = other[i];
    }
    blockArrayT& operator=(const blockArrayT& other) {
        if (this != &other) {
            blockArrayT copy(other);
            swap(copy);
        }
        return *this;
    }
    ~blockArrayT() { clear(); }

    uint64_t size() const noexcept { return count_; }
    uint64_t blockCount() const noexcept { return blocks_; }
    // Bytes of the block table: one pointer per block.
    uint64_t tableBytes() const noexcept { return tableBytes_; }

    T& operator[](uint64_t i) noexcept { return table_[i / N][i % N]; }
    const T& operator[](uint64_t i) const noexcept { return table_[i / N][i % N]; }

    // The slot after the last element, counted in; it holds whatever its
    // block holds there (its initial value or what an earlier use left).
    T* emplaceBack() {
        if (count_ / N >= blocks_) addBlock();
        T* slot = &(*this)[count_];
        ++count_;
        return slot;
    }

    void pushBack(const T& value) {
        T* slot = emplaceBack();
        *slot = value;
    }

    // Sets the count to n; for n above 0 adds blocks until there are
    // n / N + 1 (at least one spare slot). Never frees blocks.
    void resize(uint64_t n) {
        if (n > 0)
            while (blocks_ < n / N + 1) addBlock();
        count_ = n;
    }

    // One more block: the table grows by one pointer, the block gets N
    // initialised slots.
    void addBlock() {
        T** table = static_cast<T**>(std::realloc(table_, sizeof(T*) * (blocks_ + 1)));
        if (!table) throw std::bad_alloc();
        table_ = table;
        table_[blocks_] = new T[N]();
        ++blocks_;
        tableBytes_ = sizeof(T*) * blocks_;
    }

    // Destroys the elements and frees every block and the table.
    void clear() noexcept {
        for (uint64_t b = 0; b < blocks_; ++b) delete[] table_[b];
        std::free(table_);
        table_ = nullptr;
        tableBytes_ = 0;
        blocks_ = 0;
        count_ = 0;
    }

    void swap(blockArrayT& other) noexcept {
        std::swap(table_, other.table_);
        std::swap(tableBytes_, other.tableBytes_);
        std::swap(blocks_, other.blocks_);
        std::swap(count_, other.count_);
    }

private:
    T** table_ = nullptr;
    uint64_t tableBytes_ = 0;
    uint64_t blocks_ = 0;
    uint64_t count_ = 0;
};
