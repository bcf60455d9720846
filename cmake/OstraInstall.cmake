# Install rules: the two libraries, their headers, a CMake config-file
# package and pkg-config files, in three components:
#
#   Runtime      the shared libraries (and on Windows the DLLs the C++ DLL
#                needs): what a product ships
#   Development  headers, import libraries, the CMake package, pkg-config files
#   Tools        ostra-features and its example configuration
#
#   cmake --install build --component Runtime --prefix product/

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OSTRA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/ostra_feature_manager")

# Hosts link ostra::feature_manager and ostra::feature_manager_c, the same
# names as inside this build.
set_target_properties(ostra_feature_manager PROPERTIES EXPORT_NAME feature_manager)
set_target_properties(ostra_feature_manager_c PROPERTIES EXPORT_NAME feature_manager_c)
install(
  TARGETS ostra_feature_manager ostra_feature_manager_c
  EXPORT ostra_feature_manager_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(OSTRA_MINGW_RUNTIME_DLLS)
  # The GCC runtime DLLs that ostra_feature_manager.dll loads go beside it.
  install(FILES ${OSTRA_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  # `cmake --install --strip` strips the targets it installs; these are
  # files to CMake, so strip them the same way (with their debug sections
  # they are ten times the size).
  install(
    CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(dll ${OSTRA_MINGW_RUNTIME_DLL_NAMES})
        execute_process(COMMAND \"${CMAKE_STRIP}\"
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${dll}\"
                        RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
          message(FATAL_ERROR \"cannot strip \${dll}\")
        endif()
      endforeach()
    endif()"
    COMPONENT Runtime)
endif()
if(OSTRA_C_DEF_FILE)
  # The list of the C library's exports, as the linker wrote it, from which
  # any toolchain can make an import library of its own.
  install(FILES "${OSTRA_C_DEF_FILE}" DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()
if(OSTRA_C_MSVC_IMPORT_LIBRARY)
  # The import library that MSVC's and LLVM's linkers read.
  install(FILES "${OSTRA_C_MSVC_IMPORT_LIBRARY}" DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT Development)
endif()

install(
  FILES "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager.h"
        "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager_c.h"
        "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager_c.hpp"
        "${PROJECT_BINARY_DIR}/include/ostra/feature_manager_export.h"
        "${PROJECT_BINARY_DIR}/include/ostra/version.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/ostra"
  COMPONENT Development)
install(
  EXPORT ostra_feature_manager_targets
  NAMESPACE ostra::
  FILE ostra_feature_manager-targets.cmake
  DESTINATION "${OSTRA_CMAKE_DIR}"
  COMPONENT Development)

# On Windows the package also names the runtime DLLs, so that a host's
# $<TARGET_RUNTIME_DLLS:host> lists every DLL it must copy beside itself.
set(OSTRA_RUNTIME_DLL_NAMES "${OSTRA_MINGW_RUNTIME_DLL_NAMES}")
set(OSTRA_IMPORT_LIBRARY_NAME
    "${CMAKE_IMPORT_LIBRARY_PREFIX}ostra_feature_manager${CMAKE_IMPORT_LIBRARY_SUFFIX}")
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager-config.cmake.in"
  "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake" INSTALL_DESTINATION "${OSTRA_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake"
              "${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
        DESTINATION "${OSTRA_CMAKE_DIR}" COMPONENT Development)

# The pkg-config files find the prefix from their own place, so they stay
# right whatever prefix `cmake --install --prefix` chooses. A directory given
# as an absolute path (as Nix and Guix give the include directory) stays
# where it was given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OSTRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH OSTRA_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" OSTRA_PC_PREFIX "\${pcfiledir}/${OSTRA_PC_PREFIX}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(OSTRA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(OSTRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
foreach(library ostra_feature_manager ostra_feature_manager_c)
  set(OSTRA_PC_NAME "${library}")
  if(library STREQUAL "ostra_feature_manager_c")
    set(OSTRA_PC_DESCRIPTION "${PROJECT_DESCRIPTION}: the C interface")
  else()
    set(OSTRA_PC_DESCRIPTION "${PROJECT_DESCRIPTION}: the C++ interface")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager.pc.in"
                 "${PROJECT_BINARY_DIR}/${library}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${library}.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT Development)
endforeach()
