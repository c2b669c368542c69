# Checks shared by the tests written as CMake scripts.

# Runs the command in ARGN; stops the test unless it exits with `expected_rc`. Leaves what it
# printed in `out` and `err` of the caller (a macro, so they land in the caller's scope).
macro(vexa_run expected_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL ${expected_rc})
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
endmacro()

# Stops the test unless `haystack` holds `text`.
function(vexa_expect text haystack)
  string(FIND "${haystack}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${text}' missing from:\n${haystack}")
  endif()
endfunction()
