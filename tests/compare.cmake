# Whole runs of velkor-compare: its ranking, table and verdict recomputed independently.
add_test(NAME run.compare COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/compare_runs/check.sh
                                  $<TARGET_FILE_DIR:velkor-compare>)
set_tests_properties(run.compare PROPERTIES TIMEOUT 300)

# Its pieces that main() does not own.
velkor_test(compare_third_constant_test SOURCES compare/third_constant_test.cpp LIBS analysis)
velkor_test(compare_comparison_test SOURCES compare/comparison_test.cpp LIBS analysis)
