# brimzel_table_cases(OUT TABLE PLATFORM): the names of the cases of TABLE
# (in the format of tests/e2e/cases.tsv) that PLATFORM runs, as a list.
# Configuring stops when the table repeats a name, so no row goes unread.
# The table is a configure dependency: an edit to it lists the cases anew.
function(brimzel_table_cases out table platform)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  execute_process(
    COMMAND bash -c "source \"$1\" && cases_for \"$2\" \"$3\""
      bash ${PROJECT_SOURCE_DIR}/tests/e2e/table.sh ${table} ${platform}
    OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE problem ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${problem}")
  endif()
  string(REPLACE "\n" ";" cases "${cases}")
  set(${out} "${cases}" PARENT_SCOPE)
endfunction()
