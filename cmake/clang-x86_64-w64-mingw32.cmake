# Cross-compiles 64-bit Windows binaries with clang and lld for the target
# of cmake/mingw-w64-x86_64.cmake: the same mingw-w64 headers and import
# libraries, and the C++ library of the posix-thread flavour of mingw-w64's
# GCC, whose folders clang does not find on its own here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(VELARIX_CLANG_SUFFIX "" CACHE STRING "Suffix of the clang programs (e.g. -14)")
set(CMAKE_C_COMPILER   clang${VELARIX_CLANG_SUFFIX})
set(CMAKE_CXX_COMPILER clang++${VELARIX_CLANG_SUFFIX})
set(CMAKE_C_COMPILER_TARGET   ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
# The binutils of the target read and write what lld links.
set(CMAKE_AR      ${TOOLCHAIN_PREFIX}-ar)
set(CMAKE_RANLIB  ${TOOLCHAIN_PREFIX}-ranlib)
set(CMAKE_OBJCOPY ${TOOLCHAIN_PREFIX}-objcopy)
set(CMAKE_OBJDUMP ${TOOLCHAIN_PREFIX}-objdump)

# The C++ library and the GCC runtime libraries of the GCC cross compiler.
execute_process(COMMAND ${TOOLCHAIN_PREFIX}-gcc-posix -print-libgcc-file-name
  OUTPUT_VARIABLE VELARIX_GCC_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
if(NOT found EQUAL 0 OR NOT EXISTS "${VELARIX_GCC_LIBGCC}")
  message(FATAL_ERROR "${TOOLCHAIN_PREFIX}-gcc-posix is needed for its C++ library")
endif()
get_filename_component(VELARIX_GCC_LIB_DIR ${VELARIX_GCC_LIBGCC} DIRECTORY)
set(cxx ${VELARIX_GCC_LIB_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${cxx} -isystem ${cxx}/${TOOLCHAIN_PREFIX} -isystem ${cxx}/backward")
# The C++ library's thread-local variables are GCC's emulated ones, which
# its inline code (std::call_once) refers to: clang makes the same kind.
string(APPEND CMAKE_C_FLAGS_INIT " -femulated-tls")
string(APPEND CMAKE_CXX_FLAGS_INIT " -femulated-tls")
# lld links; the posix-thread runtime needs winpthreads (-pthread), which
# GCC's driver of that flavour adds on its own.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VELARIX_GCC_LIB_DIR} -pthread")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests run under Wine through a wrapper that sets up the prefix and the display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
