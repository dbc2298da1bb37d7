// The replacement of the program's global operator new (the other forms of
// the C++ library, nothrow and arrays, allocate through it) with the
// failure switch of failingAllocator.h. The blocks come from malloc, which
// the library's operator delete frees.
#include "failingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

volatile LONG armedThread = 0;  // the thread whose allocations are counted, 0: none
LONG remaining = 0;             // allocations of that thread until the failing one
volatile LONG failed = 0;

}  // namespace

namespace failingalloc {

failureC::failureC(int nth) {
    InterlockedExchange(&failed, 0);
    remaining = nth > 0 ? nth : 1;
    InterlockedExchange(&armedThread, LONG(GetCurrentThreadId()));
}

failureC::~failureC() { InterlockedExchange(&armedThread, 0); }

bool failureC::fired() const { return InterlockedCompareExchange(&failed, 0, 0) != 0; }

}  // namespace failingalloc

void* operator new(std::size_t size) {
    if (armedThread != 0 && LONG(GetCurrentThreadId()) == armedThread && --remaining == 0) {
        InterlockedExchange(&armedThread, 0);
        InterlockedExchange(&failed, 1);
        throw std::bad_alloc();
    }
    for (;;) {
        if (void* block = std::malloc(size ? size : 1)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
