// The vtable slot of a virtual member function, read from the member pointer
// (GCC's ABI stores 1 + the byte offset of the slot). Tests pin the slot
// numbers of cross-module interfaces with it.
#pragma once

#include <cstddef>
#include <cstring>

namespace testsupport {

template <class F>
int vtableSlot(F member) {
    static_assert(sizeof(F) >= sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw & 1) == 0) return -1;  // not a virtual function
    return int((raw - 1) / std::ptrdiff_t(sizeof(void*)));
}

}  // namespace testsupport
