// How constant 0 depends on a constant held: refitted, as the fit programs fit it, with that
// constant at each end of its range and the others at their midpoints.
//
// The refits are independent fits of the fit programs' engine, which is one static state per
// process: each runs in a child process of its own, a copy of that state, while the caller
// goes on (the held fit, say). Each child hands its one number back through a pipe; a refit
// whose child could not be made or gave no number is made in this process when its result is
// taken, as the fit programs make it, so the figures are the same either way.
#pragma once

#include "problem/records.h"

struct RangeEndRefits {
    // at[j][0], at[j][1]: constant 0 with constant j (1 .. CONSTANTS-1) at the lower and the
    // upper end of its range; at[0] unused (NaN).
    double at[CONSTANTS][2];
};

// The refits under way: per constant and end, the child's process and the pipe's reading end
// (-1 where none was started).
struct PendingRefits {
    int child[CONSTANTS][2];
    int pipe[CONSTANTS][2];
};

// Starts every refit of the loaded problem (simulation/workspace.h) in a child process.
PendingRefits start_range_end_refits(const ConstantSet& ranges);

// The refits' results, each made here where its child gave none.
RangeEndRefits finish_range_end_refits(const PendingRefits& pending, const ConstantSet& ranges);
