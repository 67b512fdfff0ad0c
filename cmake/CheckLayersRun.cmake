# cmake -DCHECKER=... -DARROWS=... -DROOT=... -DEXPECT_RC=0|1 [-DEXPECTED=file] -P CheckLayersRun.cmake
# Runs the include checker with the arrow list on ROOT; fails unless it exits with EXPECT_RC and,
# when EXPECTED is given, prints exactly that file's text.
execute_process(COMMAND ${CHECKER} ${ARROWS} ${ROOT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "check_layers exited with ${rc}, expected ${EXPECT_RC}")
endif()
if(DEFINED EXPECTED)
  file(READ ${EXPECTED} want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "check_layers printed something else than ${EXPECTED}")
  endif()
endif()
