# The analysis layer's answer, checked against independent fits (standard library scripts in
# tests/analysis/).

# A plate of 24 variants x 4 S0 with [E] per well, imported and reported by variant: every
# group's Km and kcat are the least-squares optimum of an independent fit, to 0.01 SE.
add_test(NAME run.group-fits
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/analysis/check_group_fits.py
                 $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.group-fits PROPERTIES TIMEOUT 120)

# Hand-picked hard data sets (an optimum near a limit, a flat profile, a limit itself): no free
# fit ends above the least-squares minimum of an independent profile over ln Km.
add_test(NAME run.free-fit-minimum
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/analysis/check_free_fit_minimum.py
                 $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.free-fit-minimum PROPERTIES TIMEOUT 120)

# The conversion's uncertainty (a calibration, a blank) carried into the constants: closed forms
# and a refit on curves shifted by hand.
velkor_test(conversion_uncertainty_test SOURCES analysis/conversion_uncertainty_test.cpp
            LIBS analysis)

# A screen of 20,000 wells: each curve reaches one group once, the work in proportion.
velkor_test(screen_growth_test SOURCES analysis/screen_growth_test.cpp LIBS analysis)

# A screen by well: each well's Km and kcat the optimum of an independent fit of that well, the
# table and the lines alike, and whole lines left by a run that is killed.
add_test(NAME run.screen
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/analysis/check_screen.py
                 $<TARGET_FILE_DIR:velkor-report>)
set_tests_properties(run.screen PROPERTIES TIMEOUT 120)
