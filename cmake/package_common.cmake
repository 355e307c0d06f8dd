# What every package says about itself. The version is project()'s.
set(BRIMZEL_MAINTAINER "Brimzel developers <brimzel@example.org>"
  CACHE STRING "Who the packages name as author and maintainer")
set(BRIMZEL_COPYING "MIT")
# The licence as DOS text, for the DOS and Windows zips.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
set(brimzel_license_text ${PROJECT_BINARY_DIR}/doc/LICENSE.TXT)
set(brimzel_summary "patch a DOS text file in place without changing its line lengths")

set(CPACK_PACKAGE_NAME brimzel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brimzel developers")
set(CPACK_PACKAGE_CONTACT "${BRIMZEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${brimzel_summary}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
