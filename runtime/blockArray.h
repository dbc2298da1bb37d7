// blockArrayT: a growable array of fixed blocks of N elements. Element i
// lives in slot i % N of block i / N. Blocks are allocated whole, with every
// slot initialised (zero bytes first, then the element's default
// construction: null pointers, zero values, empty strings and views), and
// stay at their address until the array is destroyed or cleared, so an
// element never moves while the array lives; growing copies only the table
// of block pointers, which grows by one pointer per block.
//
// The count may be set back (resize) while the blocks stay allocated for
// reuse: the child caches and node lists refill that way. Erasing moves the
// later elements down by assignment; the slot given up keeps its value
// uncounted. A copy is an independent array with copies of the elements;
// clear and the destructor destroy every slot of every block and free the
// blocks and the table.
//
// Every allocation is checked: when the table or a block cannot be had,
// the growing operation throws std::bad_alloc and leaves the array's
// elements, count and blocks as they were. MemoryT supplies the memory
// (allocate, reallocate, release; null on failure), so that the failure
// paths can be exercised.
//
// pageMemC is the same array in blocks (pages) of 8 under the words of the
// lists that hold picked points and collected part views: count, append,
// removeAt, setCount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// The memory of the block arrays: the C heap.
struct blockArrayMemoryS {
    static void* allocate(std::size_t bytes) noexcept { return std::malloc(bytes); }
    // As realloc: a null memory allocates, a failure keeps the old memory.
    static void* reallocate(void* memory, std::size_t bytes) noexcept { return std::realloc(memory, bytes); }
    static void release(void* memory) noexcept { std::free(memory); }
};

template <class T, unsigned N, class MemoryT = blockArrayMemoryS>
class blockArrayT {
    static_assert(N > 0, "a block holds at least one element");
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks come from the heap's alignment");
    static_assert(sizeof(T) <= SIZE_MAX / N, "a block must fit in memory");

public:
    blockArrayT() noexcept = default;
    // An independent array with the other's elements, in order.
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

    // Pushes the other's elements in order (the array itself may be given:
    // its elements present at the call are pushed once).
    void append(const blockArrayT& other) {
        uint64_t n = other.count_;
        for (uint64_t i = 0; i < n; ++i) pushBack(other[i]);
    }

    // Sets the count to n; for n above 0 adds blocks until there are
    // n / N + 1 (at least one spare slot). Never frees blocks. When a block
    // cannot be had, the count stays as it was.
    void resize(uint64_t n) {
        if (n > 0)
            while (blocks_ < n / N + 1) addBlock();
        count_ = n;
    }

    // Moves every element after index one place down by assignment and
    // counts one less; false, changing nothing, for an index at or past the
    // count.
    bool erase(uint64_t index) {
        if (index >= count_) return false;
        for (uint64_t i = index + 1; i < count_; ++i) (*this)[i - 1] = (*this)[i];
        --count_;
        return true;
    }

    // The last element; the array must not be empty.
    T& back() noexcept { return (*this)[count_ - 1]; }
    const T& back() const noexcept { return (*this)[count_ - 1]; }

    // Puts value at index, the elements from there on moving up by one; an
    // index at or past the count appends. When the array cannot grow it
    // throws std::bad_alloc and stays as it was.
    void insert(uint64_t index, const T& value) {
        if (index >= count_) {
            pushBack(value);
            return;
        }
        T copy = value;  // value may be an element that is about to move
        emplaceBack();
        for (uint64_t i = count_ - 1; i > index; --i) (*this)[i] = (*this)[i - 1];
        (*this)[index] = copy;
    }

    // Erases the element at index after handing it to out; false, changing
    // nothing, for an index at or past the count.
    bool removeAt(uint64_t index, T& out) {
        if (index >= count_) return false;
        out = (*this)[index];
        return erase(index);
    }

    // One more block: the table grows by one pointer, the block gets N
    // initialised slots.
    void addBlock() {
        if (blocks_ >= SIZE_MAX / sizeof(T*) - 1) throw std::bad_alloc();
        T** table = static_cast<T**>(MemoryT::reallocate(table_, sizeof(T*) * std::size_t(blocks_ + 1)));
        if (!table) throw std::bad_alloc();
        table_ = table;
        table_[blocks_] = newBlock();
        ++blocks_;
        tableBytes_ = sizeof(T*) * blocks_;
    }

    // Gives back the block table alone and forgets the blocks, which from
    // then on belong to whoever holds them elsewhere; the array is empty.
    // For an array whose growth failed before it had a block, this frees
    // all it holds.
    void freeTable() noexcept {
        MemoryT::release(table_);
        table_ = nullptr;
        tableBytes_ = 0;
        blocks_ = 0;
        count_ = 0;
    }

    // Destroys the elements and frees every block and the table.
    void clear() noexcept {
        for (uint64_t b = 0; b < blocks_; ++b) deleteBlock(table_[b]);
        freeTable();
    }

    void swap(blockArrayT& other) noexcept {
        std::swap(table_, other.table_);
        std::swap(tableBytes_, other.tableBytes_);
        std::swap(blocks_, other.blocks_);
        std::swap(count_, other.count_);
    }

private:
    static T* newBlock() {
        void* memory = MemoryT::allocate(sizeof(T) * N);
        if (!memory) throw std::bad_alloc();
        std::memset(memory, 0, sizeof(T) * N);
        T* slots = static_cast<T*>(memory);
        unsigned made = 0;
        try {
            for (; made < N; ++made) ::new (static_cast<void*>(slots + made)) T();
        } catch (...) {
            while (made > 0) slots[--made].~T();
            MemoryT::release(memory);
            throw;
        }
        return slots;
    }

    static void deleteBlock(T* slots) noexcept {
        for (unsigned i = N; i > 0; --i) slots[i - 1].~T();
        MemoryT::release(slots);
    }

    T** table_ = nullptr;
    uint64_t tableBytes_ = 0;
    uint64_t blocks_ = 0;
    uint64_t count_ = 0;
};

template <class T>
class pageMemC : public blockArrayT<T, 8> {
    typedef blockArrayT<T, 8> baseT;

public:
    uint64_t count() const noexcept { return baseT::size(); }

    // A new last element, value-initialised (a point starts as the zero
    // point), whatever its slot held before.
    T& append() {
        T& slot = *baseT::emplaceBack();
        slot = T();
        return slot;
    }
    void append(const T& value) { baseT::pushBack(value); }

    // Removes the element at index, the later ones moving down by one;
    // nothing for an index at or past the count.
    void removeAt(uint64_t index) { baseT::erase(index); }

    // The count drops to n, the pages staying; a larger n is ignored.
    void setCount(uint64_t n) noexcept {
        if (n < count()) baseT::resize(n);
    }
};
