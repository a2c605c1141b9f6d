# Runs PROGRAM (with LIBRARY as its argument when given) and requires its
# standard output to be exactly the file EXPECTED.
if(DEFINED LIBRARY)
  execute_process(COMMAND ${PROGRAM} ${LIBRARY} OUTPUT_VARIABLE output RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE output RESULT_VARIABLE status)
endif()
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} (status ${status}) printed:\n${output}\nexpected:\n${expected}")
endif()
