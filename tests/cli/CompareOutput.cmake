# Runs tarvel-check on the sample site from the source folder and compares its
# standard output and exit status with the expected ones:
#   cmake -DCHECKER=... -DSOURCE_DIR=... -DFORMAT=text|json -DEXPECTED=... -DSTATUS=1 -P CompareOutput.cmake
file(GLOB pages RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/samples/site/*.html)
list(SORT pages)
execute_process(COMMAND ${CHECKER} --format=${FORMAT} ${pages}
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "tarvel-check exited with ${status}, expected ${STATUS}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "tarvel-check printed:\n${output}\nexpected (${EXPECTED}):\n${expected}")
endif()
