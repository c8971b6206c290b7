# `patrol play --record` with every start option (scene, level, the carousel's vehicle, seed) replays
# headless to the end state it recorded.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND ${UNDER_DISPLAY} ${PATROL} play --data-dir ${OUT}/data --scene 2 --level 3 --vehicle 2 --seed 7
                        --bench-frames 90 --record ${OUT}/play.rec
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "recorded .*, end state [0-9a-f]+")
  message(FATAL_ERROR "patrol play --record failed (${rc}): ${out}${err}")
endif()
file(READ ${OUT}/play.rec rec)
foreach(line "seed 7" "state i_CurrentLevel 3" "state bus_Number 2" "launch 2")
  if(NOT rec MATCHES "\n${line}\n")
    message(FATAL_ERROR "the recording lacks \"${line}\"")
  endif()
endforeach()
execute_process(COMMAND ${PATROL} replay ${OUT}/play.rec RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "the same end state as recorded")
  message(FATAL_ERROR "the recording does not replay to its end state (${rc}): ${out}${err}")
endif()
