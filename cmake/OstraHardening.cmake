# ostra_harden(TARGET): builds TARGET as distributions build their libraries.
#
#   Linux    -fstack-protector-strong; -D_FORTIFY_SOURCE=2 wherever the code
#            is optimised (glibc's checked string and memory functions need
#            the optimiser's object sizes); full RELRO with immediate
#            binding (-z relro -z now), so the GOT is read-only once loaded;
#            -fstack-clash-protection (no frame steps over the guard page)
#            and -fcf-protection=full (indirect branch and return targets marked
#            for the processor's control-flow checks) where the compiler
#            has them.
#   MinGW    -fstack-protector-strong, with GCC's libssp linked statically:
#            the runtime DLL libssp-0.dll would otherwise be one more file
#            to ship. ASLR (DYNAMIC_BASE, HIGH_ENTROPY_VA) and DEP (NX_COMPAT)
#            are binutils' defaults; they are named here too, so that an
#            older linker cannot drop them.
#
# Sanitized and coverage builds leave _FORTIFY_SOURCE out: the sanitizers
# intercept the plain functions, not glibc's checked ones, and coverage
# builds are unoptimised. OSTRA_FORTIFY tells whether this build defines it.
# tests/check_hardening.cmake reads every flag back from the built binaries.
if(MINGW AND NOT DEFINED OSTRA_MINGW_SSP_LIBRARY)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libssp.a
                  OUTPUT_VARIABLE ssp OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${ssp}" AND EXISTS "${ssp}")
    set(OSTRA_MINGW_SSP_LIBRARY "${ssp}" CACHE FILEPATH "GCC's static libssp, for the stack protector")
  else()
    set(OSTRA_MINGW_SSP_LIBRARY "" CACHE FILEPATH "GCC's static libssp, for the stack protector")
    message(STATUS "${CMAKE_CXX_COMPILER} has no libssp.a: the DLLs are built without the stack protector")
  endif()
  unset(ssp)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT OSTRA_SANITIZE AND NOT OSTRA_COVERAGE)
  set(OSTRA_FORTIFY "$<NOT:$<CONFIG:Debug>>")
else()
  set(OSTRA_FORTIFY 0)
endif()

# The Linux flags that not every compiler or processor has, each kept when
# the C++ compiler takes it. OSTRA_HARDENING_FLAGS lists them, for the check.
set(OSTRA_HARDENING_FLAGS "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fstack-clash-protection OSTRA_HAS_STACK_CLASH_PROTECTION)
  check_cxx_compiler_flag(-fcf-protection=full OSTRA_HAS_CF_PROTECTION)
  if(OSTRA_HAS_STACK_CLASH_PROTECTION)
    list(APPEND OSTRA_HARDENING_FLAGS -fstack-clash-protection)
  endif()
  if(OSTRA_HAS_CF_PROTECTION)
    # As the compiler records it (a plain -fcf-protection means "full").
    list(APPEND OSTRA_HARDENING_FLAGS -fcf-protection=full)
  endif()
endif()

function(ostra_harden target)
  if(MSVC OR NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MINGW))
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR OSTRA_MINGW_SSP_LIBRARY)
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    if(NOT OSTRA_SANITIZE AND NOT OSTRA_COVERAGE)
      target_compile_options(${target} PRIVATE
                             "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    # The options go into the binary's .GCC.command.line section, where the
    # hardening check finds _FORTIFY_SOURCE: a macro leaves no other trace
    # when no call needed a checked function.
    target_compile_options(${target} PRIVATE -frecord-gcc-switches ${OSTRA_HARDENING_FLAGS})
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE "LINKER:-z,relro,-z,now")
    endif()
    return()
  endif()
  # MinGW: whatever links these objects needs __stack_chk_fail and its guard.
  if(OSTRA_MINGW_SSP_LIBRARY)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE "${OSTRA_MINGW_SSP_LIBRARY}")
    else()
      target_link_libraries(${target} INTERFACE "${OSTRA_MINGW_SSP_LIBRARY}")
    endif()
  endif()
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "LINKER:--dynamicbase,--high-entropy-va,--nxcompat")
  endif()
endfunction()
