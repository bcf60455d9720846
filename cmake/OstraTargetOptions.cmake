# Warnings, sanitizers and coverage for the project's own targets. They are
# applied PRIVATE, so nothing leaks into a host that links the library.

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
  if(OSTRA_COVERAGE)
    target_compile_options(${target} PRIVATE --coverage -O0)
    target_link_options(${target} PRIVATE --coverage)
  endif()
endfunction()
