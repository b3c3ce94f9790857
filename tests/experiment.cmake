# The experiment's description and the model made of it.
velkor_test(experiment_test SOURCES experiment/experiment_test.cpp LIBS experiment)

# A plate fitted by variant, whole: the report's figures recomputed independently.
add_test(NAME run.experiment COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/experiment/check_runs.sh
                                     $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.experiment PROPERTIES TIMEOUT 300)
