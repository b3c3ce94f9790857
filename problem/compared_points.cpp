#include "problem/compared_points.h"

#include <cmath>

bool compared_point(int i, double value, double elapsed) {
    return i >= 1 && value > 0.0 && elapsed >= 0.0 && std::isfinite(elapsed);
}

bool compared_as_signal(int i, double value, double elapsed) {
    return i >= 1 && std::isfinite(value) && elapsed >= 0.0 && std::isfinite(elapsed);
}

bool fit_program_compares(int i, int reached, double value) {
    // The fit program reaches a point only after the one before: never before point 0.
    return i >= 1 && i < reached && value > 0.0;
}
