# The pictures' scripts of every bundled example against their answer files: one test watches
# every line the picture code writes.
add_test(NAME answers.pictures COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/answers/check.sh
                                       $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(answers.pictures PROPERTIES TIMEOUT 300)
