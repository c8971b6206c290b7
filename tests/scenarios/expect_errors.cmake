# Runs PROGRAM scenario SCENARIO --content CONTENT and passes when the run fails with ERROR lines and
# still reaches its closing tally (a typo stops no file).
execute_process(COMMAND ${PROGRAM} scenario ${SCENARIO} --content ${CONTENT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "a scenario with typos exited 0")
endif()
string(REGEX MATCHALL "\nERROR [^\n]*:[0-9]+: " errors "\n${out}")
list(LENGTH errors count)
if(count LESS EXPECTED_ERRORS)
  message(FATAL_ERROR "expected at least ${EXPECTED_ERRORS} ERROR lines, got ${count}")
endif()
if(NOT out MATCHES "\n[0-9]+ passed, [1-9][0-9]* failed\n$")
  message(FATAL_ERROR "no closing tally")
endif()
