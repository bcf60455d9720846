# Fails unless the built library LIBRARY carries the hardening its build
# asks for, read back from the binary itself, so that a change of the build
# cannot drop a flag unnoticed.
#
#   ELF (READELF given): full RELRO (a GNU_RELRO segment and BIND_NOW), code
#     of the stack protector (a reference to __stack_chk_fail), and, with
#     FORTIFY=1, -D_FORTIFY_SOURCE=2 among the recorded compiler options;
#     with OWN_CXX_RUNTIME=1, no libstdc++ or libgcc_s among the libraries
#     it needs; each flag of FLAGS (a |-separated list, such as
#     -fcf-protection=full|-fstack-clash-protection) in the recorded options
#     of every part.
#   PE (OBJDUMP and NM given): ASLR with 64-bit addresses (DYNAMIC_BASE,
#     HIGH_ENTROPY_VA), DEP (NX_COMPAT), and the stack protector linked in
#     (__stack_chk_fail defined, which the archive supplies only when code
#     calls it), with no libssp DLL to ship.
#
#   cmake -DLIBRARY=libx.so -DREADELF=readelf [-DFORTIFY=1] [-DOWN_CXX_RUNTIME=1] [-DFLAGS=...]
#         -P check_hardening.cmake
#   cmake -DLIBRARY=x.dll -DOBJDUMP=...-objdump -DNM=...-nm -P check_hardening.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptRun.cmake")
ostra_require_arguments(LIBRARY)
get_filename_component(name "${LIBRARY}" NAME)

# expect(TEXT REGEX WHAT): fails with WHAT unless TEXT matches REGEX.
function(expect text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${name}: ${what}")
  endif()
endfunction()

if(READELF)
  ostra_run(segments "${READELF}" -lW "${LIBRARY}")
  expect("${segments}" "\n +GNU_RELRO " "no GNU_RELRO segment (-z relro)")
  ostra_run(dynamic "${READELF}" -dW "${LIBRARY}")
  expect("${dynamic}" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW" "no BIND_NOW (-z now)")
  ostra_run(symbols "${READELF}" --dyn-syms -W "${LIBRARY}")
  expect("${symbols}" " UND __stack_chk_fail" "no stack protector code (-fstack-protector-strong)")
  ostra_run(options "${READELF}" -p .GCC.command.line "${LIBRARY}")
  expect("${options}" "-fstack-protector-strong" "not compiled with -fstack-protector-strong")
  if(FORTIFY)
    expect("${options}" "-D_FORTIFY_SOURCE=2" "not compiled with -D_FORTIFY_SOURCE=2")
    expect("${options}" "-O[1-3s]" "_FORTIFY_SOURCE without optimisation checks nothing")
  endif()
  string(REPLACE "|" ";" FLAGS "${FLAGS}")
  # Each translation unit recorded its own options, on a line of its own:
  # every one of them must hold every flag.
  string(REGEX MATCHALL "\\]  [^\n]*" units "${options}")
  foreach(flag IN LISTS FLAGS)
    foreach(unit IN LISTS units)
      expect("${unit} " " ${flag} " "a part not compiled with ${flag}: ${unit}")
    endforeach()
  endforeach()
  if(OWN_CXX_RUNTIME AND dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[(libstdc\\+\\+|libgcc_s)[^]]*\\]")
    message(FATAL_ERROR "${name} needs ${CMAKE_MATCH_1}: its C++ runtime is not linked in")
  endif()
  message(STATUS "${name}: full RELRO, stack protector, FORTIFY=${FORTIFY}, ${FLAGS}")
elseif(OBJDUMP)
  ostra_require_arguments(NM)
  ostra_run(headers "${OBJDUMP}" -p "${LIBRARY}")
  foreach(flag DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT)
    expect("${headers}" "DllCharacteristics[^\n]*\n(\t+[A-Z_]+\n)*\t+${flag}\n" "${flag} is not set")
  endforeach()
  if(headers MATCHES "DLL Name: (libssp[^\n]*)")
    message(FATAL_ERROR "${name} imports ${CMAKE_MATCH_1}, which would have to ship beside it")
  endif()
  ostra_run(symbols "${NM}" "${LIBRARY}")
  expect("${symbols}" " T __stack_chk_fail\n" "no stack protector code (-fstack-protector-strong)")
  message(STATUS "${name}: DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT, stack protector")
else()
  message(FATAL_ERROR "give READELF for an ELF library, or OBJDUMP and NM for a DLL")
endif()
