# Runs COMMAND (a list) and requires its standard output to be exactly that of
# EXPECTED_COMMAND, or the file EXPECTED; both must succeed.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(DEFINED EXPECTED_COMMAND)
  execute_process(COMMAND ${EXPECTED_COMMAND} OUTPUT_VARIABLE expected RESULT_VARIABLE expected_status)
  if(NOT expected_status EQUAL 0)
    message(FATAL_ERROR "${EXPECTED_COMMAND} failed (status ${expected_status}):\n${expected}")
  endif()
else()
  file(READ ${EXPECTED} expected)
endif()
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/output.txt "${output}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/expected.txt "${expected}")
  execute_process(COMMAND diff ${CMAKE_CURRENT_BINARY_DIR}/expected.txt ${CMAKE_CURRENT_BINARY_DIR}/output.txt
    OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "${COMMAND} (status ${status}) differs from what was expected:\n${difference}\n${errors}")
endif()
