// What the fit program of this build says of its law (simulation/laws/LAW.h), in plain types:
// the model engine's law table must say the same. Built per program, apart from the tests that
// include model/law.h (each side has its own ConstantRole).
#pragma once

#include <string>
#include <vector>

struct FitProgramConstant {
    std::string name;
    std::string role;  // the enumerator's name: "AFFINITY", ...
    std::string meaning;
};

struct FitProgramLaw {
    std::string name;
    std::string formula;
    std::string equation;
    std::vector<FitProgramConstant> constants;
};

FitProgramLaw fit_program_law();
// dS/dt as the fit program integrates it, k in the parameter file's order.
double fit_program_rate(const double* k, double s, double s0, double t);
