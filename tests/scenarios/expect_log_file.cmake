# Runs PROGRAM --log-file LOG demo and passes when the development log reached the file, appended.
file(REMOVE ${LOG})
file(WRITE ${LOG} "earlier line\n")
execute_process(COMMAND ${PROGRAM} --data-dir ${DATA} --log-file ${LOG} demo RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo failed")
endif()
file(READ ${LOG} text)
if(NOT text MATCHES "^earlier line\n" OR NOT text MATCHES "\ninfo: Start Function   MainMenu\n")
  message(FATAL_ERROR "the log file does not hold the demo's log after the earlier line:\n${text}")
endif()
# A log file that cannot take the lines (a full disk) fails the run and says so.
execute_process(COMMAND ${PROGRAM} --data-dir ${DATA} --log-file /dev/full demo RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "the log file /dev/full could not be written in full \\(No space left on device\\)")
  message(FATAL_ERROR "a demo logging to a full disk: status ${status}, ${err}")
endif()
