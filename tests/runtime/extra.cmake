# The unload probe: a library linking the runtime, loaded and unloaded by the
# runtime tests to watch the cleanups that run at unload.
add_library(runtime_unload_probe SHARED ${CMAKE_CURRENT_SOURCE_DIR}/unloadProbe/unloadProbe.cpp)
target_link_libraries(runtime_unload_probe PRIVATE velarix_runtime)
set_target_properties(runtime_unload_probe PROPERTIES PREFIX "")
add_dependencies(runtime_tests runtime_unload_probe)
target_compile_definitions(runtime_tests PRIVATE
  VELARIX_RUNTIME_PROBE_UNIX_PATH="$<TARGET_FILE:runtime_unload_probe>")
