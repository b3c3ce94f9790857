// A fit from several starts, the lowest sum of squares kept. A least-squares surface of a rate
// law can hold more than one valley: an interior optimum, and a valley running off to a limit
// (Km -> 0, zero order; Km -> infinity with Vmax / Km fixed, first order). A fit from one start
// finds the valley it starts in, so every fit starts from
//
//   the starts given      the file's (the ranges' midpoints) and those of earlier fits;
//   initial rates         Km and the maximal rate per group from the curves' first points
//                         (analysis/initial_rates.h);
//   a grid of Km          KM_GRID values, evenly spaced in ln Km from GRID_LOW times the
//                         smallest S0 to GRID_HIGH times the largest, each group's maximal rate
//                         matched to its initial rates;
//   both limits           Km = 0 and Km = RUN_OFF times the largest S0 (first order, Vmax / Km
//                         matched to the initial rates);
//   a mass-action scheme  (no Km to search) its file's rate constants, and all of them times
//                         each of RATE_SCALES together,
//
// and the fit that ends lowest wins: a fit that ends at a limit is thereby checked against
// every interior start. Where groups share a constant (a dead time, a factor), each group is
// first searched alone with the shared constants at their starts, and the whole model is then
// fitted from those groups' optima together.
#pragma once

#include <vector>

#include "model/model.h"
#include "statistics/model_fit.h"

// Values of Km tried, and how far below the smallest and above the largest S0 they reach.
constexpr int KM_GRID = 9;
constexpr double GRID_LOW = 0.01;
constexpr double GRID_HIGH = 100.0;
// A mass-action scheme's rate constants are tried this many times slower and faster.
constexpr double RATE_SCALES[] = {0.1, 10.0};

// Every start, as above: `given` holds every constant of the model, each.
std::vector<std::vector<double>> search_starts(const Model& model,
                                               const std::vector<std::vector<double>>& given,
                                               const FreeConstants& free);

// How much a search does, where many small fits must be cheap (a screen's wells): the starts
// fitted, and how finely the profile intervals' ends are resolved.
struct SearchEffort {
    // 0: every start; else only that many, those whose sum of squares is lowest where they
    // start (one evaluation at each start costs far less than a fit from each; the limits and
    // the grid still compete, on their sums of squares).
    int fitted_starts = 0;
    int interval_bits = EXACT_BITS;
};

// The fit of `free` (empty: every constant) from every start, with intervals where asked, on
// `threads`; its starts_run and starts_at_best count the starts fitted.
ModelFit searched_fit(const Model& model, const std::vector<std::vector<double>>& given,
                      const FreeConstants& free, bool intervals, int threads,
                      const SearchEffort& effort = {});
