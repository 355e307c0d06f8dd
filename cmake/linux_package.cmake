# The Linux program's install (the program, its manual, its copyright and
# changelog) and the packages CPack makes of it: a .deb and a .tar.gz.
include(GNUInstallDirs)
include(cmake/package_common.cmake)

# Debian's form for what is compressed: best compression, no name or time.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(doc/changelog.in doc/changelog @ONLY)
foreach(file brimzel.1 changelog)
  set(source ${PROJECT_BINARY_DIR}/doc/${file})
  add_custom_command(OUTPUT ${source}.gz
    COMMAND sh -c "gzip -9nc '${source}' > '${source}.gz'"
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed_docs ${source}.gz)
endforeach()
add_custom_target(brimzel_docs ALL DEPENDS ${compressed_docs})

# Stripped as in the packages, by a plain `cmake --install` too.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS brimzel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/doc/brimzel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME brimzel-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # Built for another Debian architecture (cmake/debian-cross-toolchain.cmake).
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BRIMZEL_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(brimzel_program ${PROJECT_BINARY_DIR}/brimzel)
  configure_file(cmake/cpack_cross_options.cmake.in ${PROJECT_BINARY_DIR}/cpack_cross_options.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_cross_options.cmake)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brimzel overwrites every occurrence of a search text in each CR LF line of
a DOS text file with a replacement text, byte for byte, without ever
changing the length of a line. The patched text is written to a temporary
file, which replaces the file only once it is safely on disk. It behaves
the same on Linux, MS-DOS and Windows.")
include(CPack)
