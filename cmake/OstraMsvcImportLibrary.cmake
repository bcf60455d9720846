# ostra_msvc_import_library(TARGET DEF_FILE): after TARGET (a DLL) links,
# makes TARGET.lib, an import library in Microsoft's format that MSVC's
# link.exe and LLVM's lld-link read, from the module-definition file
# DEF_FILE that the link wrote. MinGW's own import library (libTARGET.dll.a)
# serves MinGW hosts. Sets OSTRA_MSVC_IMPORT_LIBRARY_<TARGET> in the caller
# to the file made, or to nothing when llvm-dlltool is missing.
find_program(OSTRA_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 PATHS /usr/lib/llvm-14/bin
             DOC "llvm-dlltool, which makes import libraries of Microsoft's format")

function(ostra_msvc_import_library target def_file)
  set(OSTRA_MSVC_IMPORT_LIBRARY_${target} "" PARENT_SCOPE)
  if(NOT OSTRA_LLVM_DLLTOOL)
    ostra_tool_missing("llvm-dlltool not found: no ${target}.lib for MSVC-style hosts")
    return()
  endif()
  set(library "${CMAKE_CURRENT_BINARY_DIR}/${target}.lib")
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND "${OSTRA_LLVM_DLLTOOL}" -m i386:x86-64 -d "${def_file}" -D "$<TARGET_FILE_NAME:${target}>"
            -l "${library}"
    COMMENT "Making ${target}.lib for MSVC-style linkers"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${library}" "${def_file}")
  set(OSTRA_MSVC_IMPORT_LIBRARY_${target} "${library}" PARENT_SCOPE)
endfunction()
