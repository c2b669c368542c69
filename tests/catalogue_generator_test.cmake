# The catalogue generator and the importer agree: the generator reproduces the shipped CSV
# files byte for byte, and what its CSV writer makes of names holding commas, quotes and line
# breaks the importer takes.
set(dir "${WORK}/catalogue_generator")
file(REMOVE_RECURSE "${dir}")
execute_process(COMMAND ${PYTHON} ${SOURCE}/data/generate_catalogue.py ${dir}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed: ${err}")
endif()
file(GLOB shipped RELATIVE ${SOURCE}/data/catalogue ${SOURCE}/data/catalogue/*.csv)
foreach(name ${shipped})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/${name}
                          ${SOURCE}/data/catalogue/${name} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${name}: the generator no longer writes the shipped file")
  endif()
endforeach()

execute_process(COMMAND ${PYTHON} -c
  "import sys; sys.path.insert(0, sys.argv[1]); import generate_catalogue as g; g.write(sys.argv[2], 'Material', ['ID', 'Name'], [(1, 'a,b'), (2, 'say \"hi\"'), (3, 'two\\nlines')])"
  ${SOURCE}/data ${dir}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing tricky names failed: ${err}")
endif()
execute_process(COMMAND ${VEXA} catalogue build --from ${dir} --out ${dir}/test.db
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the importer refused what the generator wrote: ${err}")
endif()
