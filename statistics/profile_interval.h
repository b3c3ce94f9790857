// The profile interval of one constant c of a least-squares fit with k constants:
//
//   { c : RSS(c) <= RSS_min (1 + F(0.95; 1, n - k) / (n - k)) }
//
// RSS(c) the sum of squares at c (with the other constants of the fit at their optimum for
// that c, where there are any). Each end is found by widening a bracket outwards from the
// optimum and refining it with a bracketing root finder (TOMS 748, Boost.Math). The interval
// is not symmetric where the problem is not linear in c.
#pragma once

#include <functional>
#include <string>

#include "statistics/tolerances.h"

struct IntervalEnd {
    enum Kind {
        FOUND,      // value is the end
        UNBOUNDED,  // RSS stays below the level up to `value` (0, or the upper limit)
        UNDEFINED,  // RSS is no number at `value`
        NOT_FOUND,  // the root finder gave up: `reason` says why
    };
    Kind kind = UNDEFINED;
    double value = 0.0;
    std::string reason;

    double end() const;  // the end, NaN unless FOUND
};

struct ProfileInterval {
    bool made = false;         // false where n <= k, RSS or c is unusable
    bool exact_match = false;  // RSS_min is 0: no level above it, no interval
    IntervalEnd lower, upper;
};

// Bits the fixed-step free fit's profiles resolve: only as many as its minimisation gives.
constexpr int PROFILE_BITS = 16;

// Where the search for each end stops: the side is unbounded where RSS stays below the level
// up to the limit. Upwards from a positive value the search goes on a logarithmic scale.
struct ProfileLimits {
    double lower, upper;
};
// A positive constant: from 0 up to UNBOUNDED_ABOVE times its value.
ProfileLimits positive_limits(double value);

// rss_at(c): the (profile) sum of squares at c; value, rss_min: the optimum; n compared
// points, k constants fitted; standard_error of c (sets the first bracket); bits: see above.
// Without limits the constant is positive (positive_limits).
ProfileInterval profile_interval(const std::function<double(double)>& rss_at, double value,
                                 double rss_min, int n, int k, double standard_error,
                                 int bits = EXACT_BITS);
ProfileInterval profile_interval(const std::function<double(double)>& rss_at, double value,
                                 double rss_min, int n, int k, double standard_error, int bits,
                                 const ProfileLimits& limits);
