# The companions' model engine: the law table against the fit programs' own law headers, and
# the exact curves against the reference table written by tests/model/reference_curves.py.

# The table's entry for each program's law against that program's header: built per program.
set(model_table_laws)
foreach(program IN LISTS VELKOR_PROGRAMS)
  list(APPEND model_table_laws ${VELKOR_LAW_${program}})
endforeach()
string(JOIN " " model_table_laws ${model_table_laws})
foreach(program IN LISTS VELKOR_PROGRAMS)
  set(law ${VELKOR_LAW_${program}})
  velkor_test(model_law_table_test_${program}
              SOURCES model/law_table_test.cpp model/fit_program_law.cpp
              LIBS model problem_${program} PROGRAM ${program})
  target_compile_definitions(model_law_table_test_${program} PRIVATE
                             VELKOR_RATE_LAW="simulation/laws/${law}.h" MODEL_LAW_ID="${law}"
                             MODEL_TABLE_LAWS="${model_table_laws}")
endforeach()

set(MODEL_REFERENCE_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/model/reference_curves.tsv)
foreach(test IN ITEMS curve_reference_test curve_derivative_test)
  velkor_test(model_${test} SOURCES model/${test}.cpp LIBS model)
  target_compile_definitions(model_${test} PRIVATE
                             MODEL_REFERENCE_TABLE="${MODEL_REFERENCE_TABLE}")
endforeach()

# The table is what the script writes, to the byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME model.reference-curves-match-script
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/model/check_reference.sh ${Python3_EXECUTABLE})
set_tests_properties(model.reference-curves-match-script PROPERTIES TIMEOUT 120)
