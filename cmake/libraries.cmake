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
