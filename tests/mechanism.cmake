# Mechanisms as written: the file reader, the integration against an independent one, the
# sensitivities, and fits on the model engine against the built-in law and the closed form.
foreach(test IN ITEMS mechanism_reader_test mechanism_solution_test mechanism_fit_test
                     enzymeml_mechanism_test)
  velkor_test(${test} SOURCES mechanism/${test}.cpp LIBS statistics experiment analysis)
  target_compile_definitions(${test} PRIVATE VELKOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VELKOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
endforeach()

# The full scheme's table is what its script writes, to the byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME mechanism.reference-table-matches-script
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/mechanism/check_reference.sh ${Python3_EXECUTABLE})
