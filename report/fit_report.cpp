#include "report/fit_report.h"

const ConstantResult& FitReport::free(int j) const {
    return free_fit.constants[model.law_parameters[0][j]];
}
