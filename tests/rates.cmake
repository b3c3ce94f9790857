# velkor-rates: the initial-rate methods against closed forms, the secondary fit against its own
# profile and simulated truth, the triage on clear designs, the command line's point choices;
# and whole runs against an independent weighted fit (tests/rates_runs).
velkor_test(rates_initial_rate_test SOURCES rates/initial_rate_test.cpp LIBS rates_core)
velkor_test(rates_secondary_fit_test SOURCES rates/secondary_fit_test.cpp LIBS rates_core)
velkor_test(rates_curve_triage_test SOURCES rates/curve_triage_test.cpp LIBS rates_core)
velkor_test(rates_point_choices_test SOURCES rates/point_choices_test.cpp LIBS rates_core)
add_test(NAME run.rates COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/rates_runs/check.sh
                                $<TARGET_FILE_DIR:velkor-rates>)
set_tests_properties(run.rates PROPERTIES TIMEOUT 300)
