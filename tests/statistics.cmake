# The companions' fits on the model engine: blocked solves, fits by groups, profiles and
# bounds, against dense solves and one-dimensional searches made in the test.
velkor_test(statistics_model_fit_test SOURCES statistics/model_fit_test.cpp
            LIBS statistics experiment import_core)
target_compile_definitions(statistics_model_fit_test PRIVATE VELKOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
velkor_test(statistics_residual_runs_test SOURCES statistics/residual_runs_test.cpp LIBS statistics)
# Every per-curve constant distinct from curve to curve, each checked back against its truth.
velkor_test(statistics_per_curve_test SOURCES statistics/per_curve_test.cpp LIBS statistics)
