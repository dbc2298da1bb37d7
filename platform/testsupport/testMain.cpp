// Entry point of every test program: no crash or error dialogs, binary
// standard streams so that the test listing reaches ctest without \r, and a
// call of a pure virtual function failing the running case.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A pure virtual function is called on an object whose derived part is
// already destroyed (or not yet made). The runtime's own answer ends the
// program without naming the case (clang and cl) or, with GCC's weak
// reference, calls address 0; here the running case fails with a message
// and the program ends before it goes on with the broken object.
[[noreturn]] void failOnPureCall() {
    ADD_FAILURE() << "a pure virtual function was called: an object was called while it was destroyed";
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    std::abort();
}

}  // namespace

#if !defined(_MSC_VER)
// The Itanium C++ ABI's entry for a pure virtual slot (GCC and clang on the
// GNU driver): defined here, it is the one every vtable of the program
// names.
extern "C" void __cxa_pure_virtual() { failOnPureCall(); }
#endif

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#if defined(_MSC_VER)
    _set_purecall_handler(failOnPureCall);
#endif
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
