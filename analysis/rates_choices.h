// What velkor-rates is asked to do with the rates: which method's rates the secondary fit
// takes, how it weights them, and whether each method finds its own window.
#pragma once

#include "initial_rates/initial_rate.h"

enum class Weighting { POOLED, OWN, NONE };
const char* weighting_name(Weighting w);  // "pooled", "own", "none"

struct RatesChoices {
    RateMethod method = RateMethod::LINE;
    Weighting weighting = Weighting::POOLED;
    bool automatic = true;  // no window given: each method finds its own stretch
    int threads = 1;        // the budget of threads the curves and the laws share
};
