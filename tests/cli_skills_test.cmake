# Runs `vexa-match skills` on the shipped catalogue from another working directory and checks
# that Chinese skill names come out in UTF-8.
execute_process(COMMAND ${VEXA} skills
  WORKING_DIRECTORY /
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vexa-match skills failed (${rc}): ${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "vexa-match skills reported: ${err}")
endif()
foreach(expected "攻击强化" "gjqh" "防御" "-10")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${expected}' missing from the skill list")
  endif()
endforeach()
