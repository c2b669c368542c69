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

# --find lists what the pickers' finder lists, best first: the exact name before the eight
# other skills whose names hold it; a prefix finds the shortest positive skill first.
include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)
foreach(case "攻击强化=攻击强化" "潜伏=潜伏强化" "gjqh=攻击强化")
  string(REPLACE "=" ";" parts "${case}")
  list(GET parts 0 typed)
  list(GET parts 1 chosen)
  vexa_run(0 ${VEXA} skills --find ${typed})
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 1 first)
  string(FIND "${first}" "${chosen} " at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "skills --find ${typed}: first line '${first}', expected ${chosen}")
  endif()
endforeach()
vexa_run(0 ${VEXA} skills --find 攻击强化)
string(REGEX MATCHALL "\n[^\n]+" listed "${out}")
list(LENGTH listed count)
if(NOT count EQUAL 9)
  message(FATAL_ERROR "skills --find 攻击强化 lists ${count} skills, expected 9:\n${out}")
endif()
