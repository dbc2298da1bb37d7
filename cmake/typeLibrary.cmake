# velarix_type_library(<target> <idl file> <type library file>)
# Compiles the IDL file into the type library (a custom target of the given
# name makes it) with the type library compiler of the toolchain: widl of
# mingw-w64 or midl of the Windows SDK, each with its own options. The cl
# driver's builds (MSVC, clang-cl) look for midl first, the others for widl.
set(widl_names x86_64-w64-mingw32-widl widl)
if(TOOLCHAIN_PREFIX)
  list(PREPEND widl_names ${TOOLCHAIN_PREFIX}-widl)
endif()
if(VELARIX_GNU_DRIVER)
  find_program(VELARIX_WIDL NAMES ${widl_names})
  if(NOT VELARIX_WIDL)
    find_program(VELARIX_MIDL NAMES midl)
  endif()
else()
  find_program(VELARIX_MIDL NAMES midl)
  if(NOT VELARIX_MIDL)
    find_program(VELARIX_WIDL NAMES ${widl_names})
  endif()
endif()
if(NOT VELARIX_WIDL AND NOT VELARIX_MIDL)
  message(FATAL_ERROR "no type library compiler: widl (mingw-w64-tools) or midl (Windows SDK)")
endif()

function(velarix_type_library target idl tlb)
  get_filename_component(name ${tlb} NAME_WE)
  get_filename_component(dir ${tlb} DIRECTORY)
  if(VELARIX_MIDL)
    # midl also writes the C files of the library's ids: they stay in the
    # build folder under names of their own.
    set(command ${VELARIX_MIDL} /nologo /env x64 /out ${dir} /tlb ${tlb} /h ${name}_midl.h /iid ${name}_midl_i.c
      /proxy ${name}_midl_p.c /dlldata ${name}_midl_dlldata.c ${idl})
  else()
    set(command ${VELARIX_WIDL} -m64 -t -o ${tlb} ${idl})
  endif()
  add_custom_command(OUTPUT ${tlb}
    COMMAND ${command}
    DEPENDS ${idl}
    COMMENT "type library ${name}.tlb"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${tlb})
endfunction()
