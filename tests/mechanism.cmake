# Mechanisms as written: the file reader, the integration against an independent one, the
# sensitivities, and fits on the model engine against the built-in law and the closed form.
velkor_test(mechanism_fit_test SOURCES mechanism/mechanism_fit_test.cpp
            LIBS statistics experiment)
