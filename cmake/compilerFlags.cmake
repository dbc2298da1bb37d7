# The compiler's options, each in the language of its driver: GCC and clang
# take the GNU driver's, MSVC and clang-cl (CMake's MSVC, true for both) the
# cl driver's. VELARIX_GNU_DRIVER tells them apart for the other files.
if(MSVC)
  set(VELARIX_GNU_DRIVER FALSE)
else()
  set(VELARIX_GNU_DRIVER TRUE)
endif()

if(VELARIX_GNU_DRIVER)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wno-unused-parameter>")
  # No binary may need a runtime DLL of the compiler.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  # /W4 is what -Wall -Wextra are to GCC (cl's /Wall is every warning
  # there is); C4100 is an unused parameter. The sources are UTF-8.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/wd4100;/utf-8;/permissive->")
  # No binary may need a runtime DLL of the compiler: the static runtime.
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

# mingw-w64's comip.h declares _com_ptr_t's constructor from nullptr only
# when it knows the compiler to have nullptr, which it tells by GCC's
# version (clang on the GNU driver says it is GCC 4.2).
if(VELARIX_GNU_DRIVER AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_definitions(_NATIVE_NULLPTR_SUPPORTED)
endif()

# The test code and the stand-ins are not shipped: on the GNU driver they
# are built with light optimisation (VELARIX_LIGHT_OPTIMISATION) and line
# tables only (VELARIX_LINE_TABLES), and the test programs are linked
# without debug sections (VELARIX_NO_DEBUG_SECTIONS). cl has neither a
# light optimisation level (its -O1 optimises for size) nor line tables
# only, and keeps the debug information in a PDB beside the binary: there
# the configuration's own options hold.
# Programs whose entry is wmain name it with VELARIX_WIDE_ENTRY (the cl
# linker finds it by itself).
if(VELARIX_GNU_DRIVER)
  set(VELARIX_LIGHT_OPTIMISATION -O1)
  set(VELARIX_LINE_TABLES -g1)
  set(VELARIX_NO_DEBUG_SECTIONS LINKER:--strip-debug)
  set(VELARIX_WIDE_ENTRY -municode)
else()
  set(VELARIX_LIGHT_OPTIMISATION)
  set(VELARIX_LINE_TABLES)
  set(VELARIX_NO_DEBUG_SECTIONS)
  set(VELARIX_WIDE_ENTRY)
endif()

# Options for GCC alone (its false findings through precompiled headers,
# its -Wsubobject-linkage), given with $<${VELARIX_IF_GCC}:...>.
set(VELARIX_IF_GCC "$<CXX_COMPILER_ID:GNU>")

# The link feature velarix_whole_archive links every object of a static
# library ($<LINK_LIBRARY:velarix_whole_archive,lib>) in a form GNU ld, lld
# and the cl linker take. CMake's own WHOLE_ARCHIVE wraps the library in
# --push-state and --pop-state when the linker it finds knows them (the
# ELF ld.lld does), which lld's MinGW driver refuses.
if(VELARIX_GNU_DRIVER)
  set(CMAKE_LINK_LIBRARY_USING_velarix_whole_archive "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
else()
  set(CMAKE_LINK_LIBRARY_USING_velarix_whole_archive "LINKER:/WHOLEARCHIVE:<LIBRARY>")
endif()
set(CMAKE_LINK_LIBRARY_USING_velarix_whole_archive_SUPPORTED TRUE)
