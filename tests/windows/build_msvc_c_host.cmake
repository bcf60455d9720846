# Builds msvc_c_host.c as a host developer with an MSVC-style toolchain
# would: installs the C library's runtime and development components into
# PREFIX, compiles with clang for x86_64-pc-windows-msvc against the
# installed header, and links with lld-link against the installed
# ostra_feature_manager_c.lib into HOST. KERNEL32's import library, which
# the Windows SDK would provide, is made from the three functions the host
# calls. run_from_shipped_folder.cmake then runs HOST under Wine.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE=msvc_c_host.c -DHOST=.../host.exe
#         -DCLANG=clang -DLLD_LINK=lld-link -DDLLTOOL=llvm-dlltool [-DCONFIG=...]
#         -P build_msvc_c_host.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/OstraScriptRun.cmake")
ostra_require_arguments(BUILD_DIR PREFIX SOURCE HOST CLANG LLD_LINK DLLTOOL)

file(REMOVE_RECURSE "${PREFIX}")
foreach(component CRuntime CDevelopment)
  set(args --prefix "${PREFIX}" --component ${component})
  if(CONFIG)
    list(APPEND args --config "${CONFIG}")
  endif()
  ostra_run(run_output "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${args})
endforeach()
set(import_library "${PREFIX}/lib/ostra_feature_manager_c.lib")
if(NOT EXISTS "${import_library}")
  message(FATAL_ERROR "the install holds no ${import_library}")
endif()

get_filename_component(work "${HOST}" DIRECTORY)
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/kernel32.def" "LIBRARY KERNEL32.dll\nEXPORTS\n  ExitProcess\n  GetStdHandle\n  WriteFile\n")
ostra_run(run_output "${DLLTOOL}" -m i386:x86-64 -d "${work}/kernel32.def" -l
          "${work}/kernel32.lib")
# Freestanding: no C runtime to start the program, check the stack or probe
# large frames. The header must compile as strict C89 for this target too.
ostra_run(run_output "${CLANG}" --target=x86_64-pc-windows-msvc -std=c89 -Wall -Wextra -Wpedantic
          -Werror -O2 -ffreestanding -fno-stack-protector -mno-stack-arg-probe "-I${PREFIX}/include"
          -c "${SOURCE}" -o "${work}/msvc_c_host.obj")
ostra_run(run_output "${LLD_LINK}" /nologo /entry:mainCRTStartup /subsystem:console /nodefaultlib
          "/out:${HOST}" "${work}/msvc_c_host.obj" "${work}/kernel32.lib" "${import_library}")
message(STATUS "linked ${HOST} with lld-link against ${import_library}")
