# patrol shot of the gameplay scene, then the image checked by the window tests' PNG check.
file(REMOVE ${OUT})
execute_process(COMMAND ${UNDER_DISPLAY} ${PATROL} shot --scene 2 --level 1 --pref FIRSTTIME=0 --frames 20 --size 640x360 ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "patrol shot failed (${rc}): ${out}${err}")
endif()
if(NOT out MATCHES "640x360, scene \"Gameplay\" after 20 frames")
  message(FATAL_ERROR "unexpected report: ${out}")
endif()
execute_process(COMMAND ${CHECKER} --check-png ${OUT} 640 360 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the shot does not look like a frame: ${out}${err}")
endif()
# A picture that cannot be written in full (a full disk) is a failure, said, never a cut file and exit 0.
execute_process(COMMAND ${UNDER_DISPLAY} ${PATROL} shot --scene 0 --frames 2 --size 320x180 /dev/full
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "cannot write /dev/full: No space left on device")
  message(FATAL_ERROR "patrol shot into a full disk: status ${rc}, ${out}${err}")
endif()
