# The DOS package, laid out as DOS package managers install theirs, all in
# 8.3 names: APPINFO/BRIMZEL.LSM (its description), BIN/BRIMZEL.COM,
# DOC/BRIMZEL/BRIMZEL.TXT (the manual as DOS text) and DOC/BRIMZEL/LICENSE.TXT
# (the MIT licence), zipped as BRIMZEL.ZIP,
# the name those managers give the package, and as BRIMZEL.SVP, SvarDOS's.
include(cmake/package_common.cmake)
set(stage ${PROJECT_BINARY_DIR}/package)
set(lsm ${stage}/APPINFO/BRIMZEL.LSM)
set(com ${stage}/BIN/BRIMZEL.COM)
set(manual_text ${stage}/DOC/BRIMZEL/BRIMZEL.TXT)
set(license_text ${stage}/DOC/BRIMZEL/LICENSE.TXT)
set(BRIMZEL_DOS_ZIP ${PROJECT_BINARY_DIR}/BRIMZEL.ZIP)
set(BRIMZEL_DOS_SVP ${PROJECT_BINARY_DIR}/BRIMZEL.SVP)
# Where the package test unpacks it; the DOS tests run the BRIMZEL.COM there.
set(BRIMZEL_DOS_UNZIPPED ${PROJECT_BINARY_DIR}/unzipped)

string(REGEX REPLACE " *<.*" "" maintainer_name "${BRIMZEL_MAINTAINER}")
string(REGEX REPLACE ".*<(.*)>.*" "\\1" maintainer_address "${BRIMZEL_MAINTAINER}")
configure_file(doc/BRIMZEL.LSM.in ${lsm} @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${com}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/BRIMZEL.COM ${com}
  DEPENDS brimzel_dos ${PROJECT_BINARY_DIR}/BRIMZEL.COM)
configure_file(${brimzel_license_text} ${license_text} COPYONLY)
add_custom_command(OUTPUT ${manual_text}
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/manual_text.sh ${brimzel_manual} ${manual_text}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/manual_text.sh ${brimzel_manual})
# Info-ZIP's zip (Debian's zip) writes the full local headers DOS tools read.
find_program(BRIMZEL_ZIP_PROGRAM zip REQUIRED)
# The files are named one by one, so their order is always the same. The
# same zip is shipped twice: BRIMZEL.ZIP, and BRIMZEL.SVP, the name SvarDOS's
# PKG looks for when told a bare package name (PKG INSTALL BRIMZEL).
add_custom_command(OUTPUT ${BRIMZEL_DOS_ZIP} ${BRIMZEL_DOS_SVP}
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/dos_zip.sh ${BRIMZEL_ZIP_PROGRAM} ${BRIMZEL_DOS_ZIP}
          ${BRIMZEL_SOURCE_DATE_EPOCH}
          APPINFO/BRIMZEL.LSM BIN/BRIMZEL.COM DOC/BRIMZEL/BRIMZEL.TXT DOC/BRIMZEL/LICENSE.TXT
  COMMAND ${CMAKE_COMMAND} -E copy ${BRIMZEL_DOS_ZIP} ${BRIMZEL_DOS_SVP}
  WORKING_DIRECTORY ${stage}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/dos_zip.sh ${lsm} ${com} ${manual_text} ${license_text})
add_custom_target(dos_package ALL DEPENDS ${BRIMZEL_DOS_ZIP} ${BRIMZEL_DOS_SVP})

# cmake --install lays out the same tree under its prefix (a DOS drive's
# root, or a folder to copy to one), as the package managers would.
install(FILES ${lsm} DESTINATION APPINFO)
install(FILES ${com} DESTINATION BIN)
install(FILES ${manual_text} ${license_text} DESTINATION DOC/BRIMZEL)
