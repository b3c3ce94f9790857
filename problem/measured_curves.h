// A problem's curves as the fit programs' readers leave them, without the fit programs' fixed
// arrays: what the companions hand from the readers to the model engine, the same for every law.
#pragma once

#include <string>
#include <vector>

struct MeasuredCurve {
    std::string file;  // as named on its plot line
    double s0 = 0.0;   // the initial concentration, at point 0
    // Every point of the file, point 0 first: its time as written, its concentration, and
    // whether the companions' fits compare it (problem/compared_points.h).
    std::vector<double> time, value;
    std::vector<bool> compared;
};

// The constants' ranges of the parameter file, index by index.
struct ConstantRanges {
    std::vector<double> constant_min, constant_max;

    double midpoint(int j) const { return (constant_min[j] + constant_max[j]) / 2; }
};
