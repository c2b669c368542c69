# Every C++ source of the tree is as clang-format (the tree's .clang-format) writes it.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}"
     "${SOURCE}/app/*.cpp" "${SOURCE}/app/*.h" "${SOURCE}/bench/*.cpp" "${SOURCE}/bench/*.h"
     "${SOURCE}/cli/*.cpp" "${SOURCE}/cli/*.h" "${SOURCE}/engine/*.cpp" "${SOURCE}/engine/*.h"
     "${SOURCE}/pages/*.cpp" "${SOURCE}/pages/*.h" "${SOURCE}/share/*.cpp" "${SOURCE}/share/*.h"
     "${SOURCE}/store/*.cpp" "${SOURCE}/store/*.h" "${SOURCE}/tests/*.cpp" "${SOURCE}/tests/*.h"
     "${SOURCE}/views/*.cpp" "${SOURCE}/views/*.h" "${SOURCE}/widgets/*.cpp"
     "${SOURCE}/widgets/*.h")
find_program(CLANG_FORMAT clang-format REQUIRED)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  string(SUBSTRING "${out}" 0 4000 head)
  message(FATAL_ERROR "clang-format would change these files (run clang-format -i on them):\n${head}")
endif()
