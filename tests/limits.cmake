# The companions at their limits: 384 curves of 1,024 points, imported and reported.
add_test(NAME run.limits COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/limits/check.sh
                                 $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.limits PROPERTIES TIMEOUT 600)
