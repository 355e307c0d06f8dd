# The Windows zip: brimzel.exe, README.TXT (a short preface and the manual,
# as CR LF text) and LICENSE.TXT (the MIT licence), made by CPack.
include(cmake/package_common.cmake)
configure_file(doc/windows_readme.txt.in doc/windows_readme.txt @ONLY)
set(readme ${PROJECT_BINARY_DIR}/README.TXT)
add_custom_command(OUTPUT ${readme}
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/manual_text.sh ${brimzel_manual} ${readme}
          ${PROJECT_BINARY_DIR}/doc/windows_readme.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/manual_text.sh ${brimzel_manual}
          ${PROJECT_BINARY_DIR}/doc/windows_readme.txt)
add_custom_target(brimzel_readme ALL DEPENDS ${readme})

install(TARGETS brimzel RUNTIME DESTINATION .)
install(FILES ${readme} ${brimzel_license_text} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME brimzel-${PROJECT_VERSION}-windows-x86_64)
include(CPack)
