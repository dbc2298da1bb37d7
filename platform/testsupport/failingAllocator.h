// The test programs' allocator with a failure switch: the replaceable
// global operator new of the program, which can be told to fail one of the
// next allocations of the calling thread by throwing std::bad_alloc, as the
// C++ runtime does when memory runs out. The product code linked into a
// test program allocates through it, so a test reaches the ways a body ends
// when an allocation inside it fails, without a switch in the product.
// Only programs that link the object library velarix_failingallocator have
// it.
#pragma once

#include <windows.h>

namespace failingalloc {

// While it lives, the n-th allocation of the constructing thread from now on
// (1: the next one) fails, once; the other threads allocate as usual.
class failureC {
public:
    explicit failureC(int nth = 1);
    ~failureC();
    failureC(const failureC&) = delete;
    failureC& operator=(const failureC&) = delete;

    // Whether the allocation has failed.
    bool fired() const;
};

// Calls call() once for each allocation it makes, with that allocation
// failing (the first in the first call, the second in the second, ...),
// until a call ends without reaching its failing allocation; after each
// call in which the allocation failed, check(n) with its number. Returns
// how many calls failed an allocation (0 when call allocates nothing).
template <class Call, class Check>
int sweep(Call&& call, Check&& check, int limit = 20000) {
    int failed = 0;
    for (int n = 1; n <= limit; ++n) {
        bool fired = false;
        {
            failureC failure(n);
            call();
            fired = failure.fired();
        }
        if (!fired) break;
        ++failed;
        check(n);
    }
    return failed;
}

}  // namespace failingalloc
