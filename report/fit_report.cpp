#include "report/fit_report.h"

const ConstantResult& FitReport::free(int j) const {
    return free_fit.constants[free_model.law_parameters[0][j]];
}

bool FitReport::experiment_fit() const {
    const ObservationOptions& o = free_model.options;
    bool product = false;
    for (const ModelCurve& c : free_model.curves)
        product = product || c.observed == Observed::PRODUCT;
    return o.fit_s0 || o.baseline || o.dead_time || o.fit_factor || o.kcat ||
           free_model.groups.size() > 1 || product;
}
