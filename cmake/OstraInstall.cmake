# Install rules: the header, the library, a CMake config-file package and a
# pkg-config file.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OSTRA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/ostra_feature_manager")

install(
  TARGETS ostra_feature_manager
  EXPORT ostra_feature_manager_targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(OSTRA_MINGW_RUNTIME_DLLS)
  # The GCC runtime DLLs that ostra_feature_manager.dll loads go beside it.
  install(FILES ${OSTRA_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES "${PROJECT_SOURCE_DIR}/include/ostra/feature_manager.h"
              "${PROJECT_BINARY_DIR}/include/ostra/feature_manager_export.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/ostra")
install(
  EXPORT ostra_feature_manager_targets
  NAMESPACE ostra::
  FILE ostra_feature_manager-targets.cmake
  DESTINATION "${OSTRA_CMAKE_DIR}")
# Hosts link ostra::feature_manager, the same name as inside this build.
set_target_properties(ostra_feature_manager PROPERTIES EXPORT_NAME feature_manager)

configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager-config.cmake.in"
  "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake" INSTALL_DESTINATION "${OSTRA_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ostra_feature_manager-config.cmake"
              "${PROJECT_BINARY_DIR}/ostra_feature_manager-config-version.cmake"
        DESTINATION "${OSTRA_CMAKE_DIR}")

# The pkg-config file finds the prefix from its own place, so it stays right
# whatever prefix `cmake --install --prefix` chooses.
file(RELATIVE_PATH OSTRA_PC_RELATIVE_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" OSTRA_PC_RELATIVE_PREFIX "${OSTRA_PC_RELATIVE_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/ostra_feature_manager.pc.in"
               "${PROJECT_BINARY_DIR}/ostra_feature_manager.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/ostra_feature_manager.pc"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
