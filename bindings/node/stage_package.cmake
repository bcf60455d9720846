# Copies the Node package's FILES (paths relative to SOURCE_DIR, kept as
# they are) to DESTINATION, and the C library LIBRARY to its lib/ as
# LIBRARY_NAME, with the project's LICENSE and the LICENSES of what the
# library holds in licenses/. node_modules is never copied: npm installs it
# from the lockfile.
foreach(file IN LISTS FILES)
  get_filename_component(folder "${DESTINATION}/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE_DIR}/${file}" "${DESTINATION}/${file}" ONLY_IF_DIFFERENT)
endforeach()
file(MAKE_DIRECTORY "${DESTINATION}/lib")
file(COPY_FILE "${LIBRARY}" "${DESTINATION}/lib/${LIBRARY_NAME}")
file(COPY_FILE "${LICENSE}" "${DESTINATION}/LICENSE")
file(MAKE_DIRECTORY "${DESTINATION}/licenses")
foreach(license IN LISTS LICENSES)
  get_filename_component(name "${license}" NAME)
  file(COPY_FILE "${license}" "${DESTINATION}/licenses/${name}")
endforeach()
