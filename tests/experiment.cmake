# The experiment's description and the model made of it.
velkor_test(experiment_test SOURCES experiment/experiment_test.cpp LIBS experiment)
