// The fit programs' arithmetic of time: how many fixed steps lie between two times. Their
// engine samples a point when the steps taken since the point before equal this exactly, and
// the companions' checks of the times ask the same question.
#pragma once

// Whole steps of `step` from time `from` to time `to`, halves rounded up; -1 (never reached)
// where the quotient is not a number or no int.
inline int interval_steps(double from, double to, double step) {
    const double needed = (to - from) / step + 0.5;
    if (!(needed < 2147483648.0 && needed > -2147483649.0)) return -1;
    return static_cast<int>(needed);
}
