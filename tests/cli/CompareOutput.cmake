# Runs tarvel-check on a sample site folder (samples/site unless SITE names
# another, with the options of OPTIONS, a list) from the source folder and
# compares its standard output and exit status with the expected ones:
#   cmake -DCHECKER=... -DSOURCE_DIR=... -DFORMAT=text|json -DEXPECTED=... -DSTATUS=1
#         [-DRECORDS=FILE] [-DSITE=samples/...] [-DOPTIONS=...] -P CompareOutput.cmake
# With RECORDS, a first run writes the check records to FILE and the second
# run, whose output is compared, restores the unchanged pages from them.
if(NOT DEFINED SITE)
  set(SITE samples/site)
endif()
set(arguments --format=${FORMAT} --jobs 2 ${OPTIONS})
if(DEFINED RECORDS)
  file(REMOVE ${RECORDS})
  list(APPEND arguments --records ${RECORDS})
  execute_process(COMMAND ${CHECKER} ${arguments} ${SITE}
                  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_QUIET)
endif()
execute_process(COMMAND ${CHECKER} ${arguments} ${SITE}
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "tarvel-check exited with ${status}, expected ${STATUS}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "tarvel-check printed:\n${output}\nexpected (${EXPECTED}):\n${expected}")
endif()
