# Runs PROGRAM with the arguments ARGUMENTS ("|" between them) and writes what it prints to
# OUT; with GZIP set, OUT is then compressed (OUT.gz, as manual pages are installed).
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PROGRAM} ${arguments} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} ${arguments} failed: ${result}")
endif()
if(GZIP)
  execute_process(COMMAND ${GZIP} -9nf ${OUT} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${OUT} failed: ${result}")
  endif()
endif()
