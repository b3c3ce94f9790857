# Every companion's --help and --version, against its parser and its manual chapter.
add_test(NAME run.help COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/help/check_help.py
                               $<TARGET_FILE_DIR:velkor-report> ${PROJECT_SOURCE_DIR})
