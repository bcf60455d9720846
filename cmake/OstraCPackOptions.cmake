# Read by CPack once per generator (CPACK_PROJECT_CONFIG_FILE): what differs
# between the archives and the DEB packages.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A DEB package holds the file system's tree itself, not a folder of it.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
