# Run by an install rule: the template TEMPLATE configured into DEST (under the prefix)
# with the prefix being installed to, so `cmake --install --prefix` and the package get
# their own paths. BINDIR names the folder, under the prefix, of the program it starts.
if(IS_ABSOLUTE "${BINDIR}")
  set(TINTARA_FULL_BINDIR "${BINDIR}")
else()
  set(TINTARA_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/${BINDIR}")
endif()
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${DEST}")
message(STATUS "Installing: ${dest}")
configure_file("${TEMPLATE}" "${dest}" @ONLY)
