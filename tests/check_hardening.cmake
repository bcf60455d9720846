# Fails unless the built library LIBRARY carries the hardening its build
# asks for, read back from the binary itself, so that a change of the build
# cannot drop a flag unnoticed.
#
#   ELF (READELF given): full RELRO (a GNU_RELRO segment and BIND_NOW), code
#     of the stack protector (a reference to __stack_chk_fail), and, with
#     FORTIFY=1, level 2 of glibc's checked functions in the text the
#     library keeps of it (ostra-fortify-level=N: compilers record their
#     options in the binary, but no macros);
#     with OWN_CXX_RUNTIME=1, no libstdc++ or libgcc_s among the libraries
#     it needs; each flag of FLAGS (a |-separated list, such as
#     -fcf-protection=full|-fstack-clash-protection) in the recorded options
#     of every part. With BRANCH_TARGETS=1 (for -fcf-protection=full), the
#     code too: every function the library exports starts with endbr64, the
#     mark an indirect branch must land on. (The .note.gnu.property IBT and SHSTK bits cannot be
#     asked for: the linker sets them only when every object linked has
#     them, and glibc's crti.o on Debian 12 does not. Stack clash
#     protection leaves probes only in frames larger than a page, which
#     depend on the code, so its recorded option is what is read back.)
#     FORTIFY must be 0 or 1: a build that passes nothing has lost track of
#     its own flags, and would check none of them.
#   PE (OBJDUMP and NM given): ASLR with 64-bit addresses (DYNAMIC_BASE,
#     HIGH_ENTROPY_VA), DEP (NX_COMPAT), and the stack protector linked in
#     (__stack_chk_fail defined, which the archive supplies only when code
#     calls it), with no libssp DLL to ship.
#
#   cmake -DLIBRARY=libx.so -DREADELF=readelf -DFORTIFY=0|1 [-DOWN_CXX_RUNTIME=1] [-DFLAGS=...]
#         [-DBRANCH_TARGETS=1] -P check_hardening.cmake
#   cmake -DLIBRARY=x.dll -DOBJDUMP=...-objdump -DNM=...-nm -P check_hardening.cmake
cmake_minimum_required(VERSION 3.25)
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

# expect_exports_start_with_endbr64(): fails unless each function that
# LIBRARY exports from .text starts with the four bytes of endbr64, read at
# the function's place in the file.
function(expect_exports_start_with_endbr64)
  ostra_run(sections "${READELF}" -SW "${LIBRARY}")
  if(NOT sections MATCHES "\\[ *([0-9]+)\\] \\.text +PROGBITS +([0-9a-f]+) ([0-9a-f]+) ")
    message(FATAL_ERROR "${name}: no .text section in:\n${sections}")
  endif()
  set(index "${CMAKE_MATCH_1}")
  set(text_address "${CMAKE_MATCH_2}")
  set(text_offset "${CMAKE_MATCH_3}")
  ostra_run(symbols "${READELF}" --dyn-syms -W "${LIBRARY}")
  string(REGEX MATCHALL "\n +[0-9]+: [0-9a-f]+ +[0-9]+ FUNC +(GLOBAL|WEAK) +DEFAULT +${index} [^\n]*"
               functions "${symbols}")
  if(NOT functions)
    message(FATAL_ERROR "${name}: exports no function from .text:\n${symbols}")
  endif()
  foreach(function IN LISTS functions)
    string(REGEX MATCH ": ([0-9a-f]+) .* ([^ ]+)$" _ "${function}")
    set(symbol "${CMAKE_MATCH_2}")
    math(EXPR offset "0x${CMAKE_MATCH_1} - 0x${text_address} + 0x${text_offset}")
    file(READ "${LIBRARY}" start OFFSET ${offset} LIMIT 4 HEX)
    if(NOT start STREQUAL "f30f1efa")
      message(FATAL_ERROR "${name}: ${symbol} starts with ${start}, not endbr64 (-fcf-protection)")
    endif()
  endforeach()
  list(LENGTH functions count)
  message(STATUS "${name}: each of its ${count} exported functions starts with endbr64")
endfunction()

if(READELF)
  if(NOT FORTIFY MATCHES "^[01]$")
    message(FATAL_ERROR "${name}: give -DFORTIFY=0 or 1 (whether the build defines _FORTIFY_SOURCE), not '${FORTIFY}'")
  endif()
  ostra_run(segments "${READELF}" -lW "${LIBRARY}")
  expect("${segments}" "\n +GNU_RELRO " "no GNU_RELRO segment (-z relro)")
  ostra_run(dynamic "${READELF}" -dW "${LIBRARY}")
  expect("${dynamic}" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW" "no BIND_NOW (-z now)")
  ostra_run(symbols "${READELF}" --dyn-syms -W "${LIBRARY}")
  expect("${symbols}" " UND __stack_chk_fail" "no stack protector code (-fstack-protector-strong)")
  ostra_run(options "${READELF}" -p .GCC.command.line "${LIBRARY}")
  expect("${options}" "-fstack-protector-strong" "not compiled with -fstack-protector-strong")
  if(FORTIFY)
    # The compiler records no macros; the library keeps the level that
    # glibc's headers applied (which is 0 without optimisation).
    file(STRINGS "${LIBRARY}" levels REGEX "^ostra-fortify-level=[0-9]+$")
    expect("${levels}" "^ostra-fortify-level=2$" "built with checked functions at level '${levels}', not 2 (-D_FORTIFY_SOURCE=2 -O2)")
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
  if(BRANCH_TARGETS)
    expect_exports_start_with_endbr64()
  endif()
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
