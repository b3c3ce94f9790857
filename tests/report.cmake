velkor_test(report_analysis_test SOURCES report_analysis_test.cpp LIBS report_velkor)
# Whole runs of the reports against the fit programs.
add_test(NAME run.reports COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/report_runs/check.sh
                                   $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.reports PROPERTIES TIMEOUT 300)
velkor_test(report_input_checks_test SOURCES report_input_checks_test.cpp
            LIBS report_velkor simulation_velkor_plate)
velkor_test(report_figure_test SOURCES report_figure_test.cpp LIBS report_velkor)
# The same answers whatever the time unit the data come in or the import writes.
add_test(NAME run.time-units COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/units/check_units.sh
                                     $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.time-units PROPERTIES TIMEOUT 300)
# The fit program's step named where it sets Km, and not elsewhere.
add_test(NAME run.fit-program-step COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/units/check_step.sh
                                           $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.fit-program-step PROPERTIES TIMEOUT 300)
