# Fails when the shared library's symbol table (nm -C, every symbol, local
# ones included) holds code that only the tool or the tests use: what a
# host never calls has no place in what ships to hosts.
#
#   cmake -DLIBRARY=libostra_feature_manager.so -DNM=nm [-DINSTRUMENTED=1]
#         -P check_shipped_symbols.cmake
#
# INSTRUMENTED: the library is built for the sanitizers or for coverage,
# never shipped, and its inliner may keep the walk's small forwarding
# functions out of line.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/OstraScriptRun.cmake")
ostra_require_arguments(LIBRARY NM)

# Demangled names, or the beginnings of them: the tool's and the tests' own
# namespaces, and the library-side names of what they alone call.
set(tool_and_test_only
    "ostra_features::"
    "ostra_test::"
    "ostra::bench::"
    "ostra::ReadElementNames"
    "ostra::FindElementDeeperThan"
    "ostra::FeatureManagerImpl::ConfigEntryMatches"
    "ostra::FeatureManagerImpl::feature_indexes"
    # The walk's reports to an observer, which only the tool and the tests pass.
    "ostra::LoadObserver::"
    "ostra::FeatureStateIndex::StorageBytes"
    # The token test with the manager's own context string; the form with
    # the host's string given is the library's own.
    "ostra::FeatureManagerImpl::TokenMatches(ostra::ConditionList, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&) const")

# The session's Report functions only forward to the observer's virtual
# functions: an optimized build folds them into the walk, so finding them
# there means the reports' code came back into the library. An instrumented
# build weighs its checks too and may keep them out of line, which says
# nothing of what ships; there only the names above are looked for.
if(NOT INSTRUMENTED)
  list(APPEND tool_and_test_only "ostra::LoadSession::Report")
endif()

ostra_run(table "${NM}" -C "${LIBRARY}")
string(REPLACE ";" "\\;" table "${table}")
string(REPLACE "\n" ";" rows "${table}")
set(found "")
foreach(row IN LISTS rows)
  foreach(name IN LISTS tool_and_test_only)
    string(FIND "${row}" "${name}" at)
    if(at GREATER_EQUAL 0)
      list(APPEND found "${row}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "${LIBRARY} holds code that only the tool or the tests use:\n  ${found}")
endif()
list(LENGTH rows count)
if(count LESS 100)
  message(FATAL_ERROR "${NM} listed only ${count} symbols of ${LIBRARY}: is it stripped?")
endif()
message(STATUS "none of ${count} symbols of ${LIBRARY} is the tool's or the tests' alone")
