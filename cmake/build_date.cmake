# The one date a build shows (the manual's, the packages' file times):
# SOURCE_DATE_EPOCH when it is set, else the time of the commit being
# built, else now. Two builds of one commit so agree to the byte.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  string(TIMESTAMP epoch "%s" UTC)
endif()
set(BRIMZEL_SOURCE_DATE_EPOCH ${epoch} CACHE INTERNAL "The build's date, in seconds since 1970")
# string(TIMESTAMP) itself follows SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP BRIMZEL_DATE "%Y-%m-%d" UTC)
unset(epoch)
