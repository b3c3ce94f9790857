/*
 * Names the rate methods and pools several rates' residual noise, weighting each squared sigma by
 * its degrees of freedom; null or unmade rates, rates under one degree of freedom and non-finite
 * sigmas are skipped.
 */
#include "initial_rates/initial_rate.h"

#include <cmath>
#include <limits>

const char* method_name(RateMethod method) {
    switch (method) {
        case RateMethod::LINE:
            return "line";
        case RateMethod::LOG:
            return "log";
        case RateMethod::SPLINE:
            return "spline";
    }
    return "";
}

double pooled_sigma(const std::vector<const InitialRate*>& rates) {
    double rss = 0.0;
    double dof = 0.0;
    for (const InitialRate* r : rates) {
        if (r == nullptr || !r->made || !(r->dof >= 1.0) || !std::isfinite(r->sigma)) continue;
        rss += r->sigma * r->sigma * r->dof;
        dof += r->dof;
    }
    return dof > 0 ? std::sqrt(rss / dof) : std::numeric_limits<double>::quiet_NaN();
}
