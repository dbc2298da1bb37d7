# velarix_library_headers(<target> <header>...)
# A library of the product sees its own folder through a PRIVATE include
# directory; the headers other libraries may include are the ones listed
# here (paths relative to the calling folder, or absolute). Each gets a
# forwarding header of the same name in <build>/interfaces/<target>/, and
# that folder is the library's PUBLIC (for an INTERFACE library INTERFACE)
# include directory: a header left out of the list cannot be reached from
# another library by its name. The forwarding header is rewritten only when
# its target moves, so a configure run does not rebuild what includes it.
function(velarix_library_headers target)
  set(dir ${CMAKE_BINARY_DIR}/interfaces/${target})
  foreach(header IN LISTS ARGN)
    get_filename_component(path ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${target}: no interface header ${header}")
    endif()
    get_filename_component(name ${header} NAME)
    file(CONFIGURE OUTPUT ${dir}/${name} CONTENT "#include \"${path}\"\n" @ONLY)
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY VELARIX_SOURCE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# velarix_library_private_headers(<test target> <library>...)
# A test program that checks a library from the inside (its private
# headers) names the library here and gets the library's own folders as
# include directories, and with them every include directory the library's
# own units see (those of the libraries it links privately too, on which its
# private headers stand); product libraries never do.
# A helper library of the tests (an INTERFACE library) hands the folders on
# to every program that links it.
function(velarix_library_private_headers target)
  get_target_property(kind ${target} TYPE)
  set(scope PRIVATE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} ${scope} $<TARGET_PROPERTY:${library},VELARIX_SOURCE_DIRS>
      $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# The units of a library with many sources are compiled together, a batch of
# VELARIX_UNITY_BATCH at a time (a unity build): a batch loads the library's
# precompiled header and parses the headers the precompiled one leaves out
# once, and generates the inline code and templates its units share once,
# instead of once per unit. The helpers a unit keeps to itself (in an
# anonymous namespace or static) therefore need names of their own within
# the library, or the unit is compiled apart (velarix_unity_apart). A batch
# is one object: the linker keeps all its units as soon as it needs one, and
# builds their load-time objects in the order of the sources in the batch.
# 1 compiles every unit on its own (a change to one file then rebuilds only
# that file, and a unit that misses an include of its own shows).
set(VELARIX_UNITY_BATCH 8 CACHE STRING "Library sources compiled as one unit (1: every file on its own)")

# velarix_unity_batches(<target> <size>)
# The target's units are compiled in batches of <size>; 1 or less leaves
# every unit on its own.
function(velarix_unity_batches target size)
  if(NOT size GREATER 1)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  # A batch includes its units as GCC includes headers, and GCC warns of a
  # header's class whose base or member lies in an anonymous namespace (a
  # unit's own helpers, every test fixture's cases): for a unit of the
  # batch that says nothing.
  target_compile_options(${target} PRIVATE $<${VELARIX_IF_GCC}:-Wno-subobject-linkage>)
endfunction()

# velarix_unity_build(<target>...)
# The library's units are compiled in batches of VELARIX_UNITY_BATCH.
function(velarix_unity_build)
  foreach(target IN LISTS ARGN)
    velarix_unity_batches(${target} ${VELARIX_UNITY_BATCH})
  endforeach()
endfunction()

# velarix_unity_apart(<files>...)
# Sources whose own helpers bear the names of helpers of other sources of
# their library or program: each is compiled on its own, outside the
# batches. Called in the folder that makes the target.
function(velarix_unity_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
