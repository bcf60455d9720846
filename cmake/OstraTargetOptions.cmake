# Warnings, sanitizers and coverage for the project's own targets. They are
# applied PRIVATE, so nothing leaks into a host that links the library.
# CMAKE_COMPILE_WARNING_AS_ERROR turns the warnings into errors.

function(ostra_target_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(OSTRA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${OSTRA_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${OSTRA_SANITIZE})
    # A C program linked as C gets the sanitizers' C runtime only, but the
    # C++ library it loads needs their C++ part (the vptr checks) and the C++
    # standard library that part uses: link every program as C++.
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  endif()
  if(OSTRA_FUZZ_WITH_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(OSTRA_COVERAGE)
    # Atomic counters: the concurrency tests run the library on many
    # threads, and plain counters would lose updates there.
    target_compile_options(${target} PRIVATE --coverage -O0 -fprofile-update=atomic)
    target_link_options(${target} PRIVATE --coverage)
  endif()
endfunction()
