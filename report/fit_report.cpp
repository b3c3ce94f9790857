/*
 * Reads a report two ways: the free fit's result for the j-th law constant of group 0, and whether
 * the experiment model uses any option, several groups or a product curve.
 */
#include "report/fit_report.h"

const ConstantResult& FitReport::free(int j) const {
    return free_fit.constants[model.law_parameters[0][j]];
}

bool FitReport::has_experiment() const {
    const ObservationOptions& o = experiment_model.options;
    bool product = false;
    for (const ModelCurve& c : experiment_model.curves)
        product = product || c.observed == Observed::PRODUCT;
    return o.fit_s0 || o.baseline || o.dead_time || o.fit_factor || o.kcat ||
           experiment_model.groups.size() > 1 || product;
}
