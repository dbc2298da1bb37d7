# velarix_split_debug_info(<target>...)
# The shipped binaries carry no debug sections: after each link the debug
# information moves into <file>.debug beside the binary, which keeps a
# debug link to it (a debugger beside the file still finds it). Tests and
# the main job load the same stripped binaries.
# The cl driver's linker (MSVC, clang-cl) writes the debug information into
# a PDB beside the binary by itself.
function(velarix_split_debug_info)
  if(NOT VELARIX_GNU_DRIVER)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(WARNING "no objcopy: the binaries keep their debug sections")
    return()
  endif()
  foreach(target IN LISTS ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
              $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      VERBATIM)
  endforeach()
endfunction()
