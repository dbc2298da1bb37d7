# The generator of the embedded resource bundles (resgen.cpp) and
#   velarix_resource_bundle(<out var> <domain> <symbol> <messages file>)
# which generates the source file of one bundle into the build tree and
# stores its path in <out var>. Every bundle uses the languages of
# resources/translations/languages.txt.
#
# The generator runs on the build machine: when cross-compiling it is built
# with the build machine's own C++ compiler, otherwise as a plain program of
# this build.
set(VELARIX_RESGEN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/resgen.cpp)
set(VELARIX_TRANSLATIONS_DIR ${PROJECT_SOURCE_DIR}/resources/translations)

if(CMAKE_CROSSCOMPILING)
  find_program(VELARIX_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(VELARIX_RESGEN ${CMAKE_CURRENT_BINARY_DIR}/resgen-host/resgen)
  if(CMAKE_HOST_WIN32)
    string(APPEND VELARIX_RESGEN .exe)
  endif()
  add_custom_command(OUTPUT ${VELARIX_RESGEN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/resgen-host
    COMMAND ${VELARIX_HOST_CXX} -std=c++17 -O1 -o ${VELARIX_RESGEN} ${VELARIX_RESGEN_SOURCE}
    DEPENDS ${VELARIX_RESGEN_SOURCE}
    COMMENT "Building the resource bundle generator for the build machine"
    VERBATIM)
  set(VELARIX_RESGEN_DEPENDS ${VELARIX_RESGEN})
else()
  add_executable(velarix_resgen ${VELARIX_RESGEN_SOURCE})
  set(VELARIX_RESGEN $<TARGET_FILE:velarix_resgen>)
  set(VELARIX_RESGEN_DEPENDS velarix_resgen)
endif()

function(velarix_resource_bundle out domain symbol messages)
  set(languages ${VELARIX_TRANSLATIONS_DIR}/languages.txt)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/resourceBundle_${domain}.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${VELARIX_RESGEN} ${languages} ${messages} ${domain} ${symbol} ${generated}
    DEPENDS ${VELARIX_RESGEN_DEPENDS} ${languages} ${messages}
    COMMENT "Generating the resource bundle of the translation domain ${domain}"
    VERBATIM)
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
