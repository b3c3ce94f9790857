# Every companion's --help and --version, against its parser and its manual chapter.
add_test(NAME run.help COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/help/check_help.py
                               $<TARGET_FILE_DIR:velkor-report> ${PROJECT_SOURCE_DIR})
# Every warning kind the companions write is in the report's chapter, and its table of kinds
# names none they do not write.
add_test(NAME run.warning-kinds COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/help/check_warning_kinds.py
                                        ${PROJECT_SOURCE_DIR})
