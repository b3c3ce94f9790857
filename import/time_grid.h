// The output time unit, for velkor: it steps by 0.01 time units, rounds every interval between
// two points to whole steps (point k+1 is sampled after round((t[k+1] - t[k]) / 0.01) steps
// from point k), takes its first four steps at once, and stops a curve at the first point it
// cannot meet exactly: a first interval under four steps, a later one of no step, or a point
// its rounded steps carry past the curve's last time. The companions compute exact curves and
// compare every read: every time is written as measured, and the import says which reads
// velkor will not reach and the largest shift its rounding makes.
//
// Without --time-unit, of h, min and s the coarsest unit is chosen in which velkor reaches
// every read and moves none by more than WELL_PLACED_SHARE of its spacing (the time since the
// read before, or since mixing): the fewest steps per evaluation that keep the reads where they
// were measured. Where no unit does, the one is taken that reaches the most reads, then moves
// them least (as a share of their spacing), then takes the fewest steps. The import then moves
// to a finer unit where velkor's step would be unstable for the estimate (import_run.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/problem.h"

namespace velkor_import {

// A read moved by more than this share of its spacing is not placed well.
constexpr double WELL_PLACED_SHARE = 0.01;
constexpr int START_UP_STEPS = 4;  // velkor's integrator takes its first four steps at once

// How velkor meets one curve's points (times from point 0, in the unit of the steps).
struct CurveReach {
    std::size_t reached = 1;     // points sampled, point 0 included
    std::string why;             // why the next point is not, "" when every point is
    double largest_shift = 0.0;  // |sampled time - time| over the points reached
    std::size_t shift_at = 0;
    double largest_share = 0.0;  // the same, as a share of the point's spacing
    double steps = 0.0;          // to the last point reached
};
CurveReach velkor_reach(const std::vector<double>& times);

struct GridAssessment {
    formats::Unit unit;
    int unreached = 0;           // reads velkor will not reach
    double largest_shift = 0.0;  // in this unit
    std::string largest_shift_at;
    double largest_share = 0.0;  // of a read's spacing
    double steps = 0.0;          // per evaluation: over the curves, to their last point
    bool feasible = true;        // no time beyond 1e8 units (1e10 steps)
    bool placed_well() const {
        return feasible && unreached == 0 && largest_share <= WELL_PLACED_SHARE;
    }
};

GridAssessment assess_grid(const std::vector<ProblemCurve>& curves, const formats::Unit& unit);

// Sets problem.time, time_choice, steps and the largest shift; throws InputError when no
// candidate is feasible.
// `reason`: why `requested` was set, where the import set it; empty: --time-unit.
void choose_time_unit(Problem& problem, const std::optional<formats::Unit>& requested,
                      const std::string& reason = "");

// Converts every time to problem.time and records, per curve, how far velkor reaches it.
void put_on_grid(Problem& problem);

}  // namespace velkor_import
