# Warnings, sanitizers and coverage for the project's own targets. They are
# applied PRIVATE, so nothing leaks into a host that links the library.

# With clang the fuzz targets link libFuzzer, and every target is then built
# with its coverage feedback so the fuzzer sees inside the library too.
# Without libFuzzer they are plain programs that replay a corpus.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT MSVC)
  set(ostra_libfuzzer_default ON)
else()
  set(ostra_libfuzzer_default OFF)
endif()
include(CMakeDependentOption)
cmake_dependent_option(OSTRA_FUZZ_WITH_LIBFUZZER "Link the fuzz targets with libFuzzer"
                       ${ostra_libfuzzer_default} "OSTRA_BUILD_FUZZERS" OFF)

function(ostra_target_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${OSTRA_WARNINGS_AS_ERRORS}>:/WX>)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                           $<$<BOOL:${OSTRA_WARNINGS_AS_ERRORS}>:-Werror>)
  if(OSTRA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${OSTRA_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${OSTRA_SANITIZE})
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
