/*
 * Computes finite-difference Jacobian columns of the compared simulated values with respect to the
 * free constants, and a one-constant standard error from such a column. jacobian_columns builds an
 * upper and a lower point for each requested coordinate. It can also append x itself, evaluates
 * everything in one evaluate_each call, and turns each pair into a column with quotient.
 */
#include "program_fit/standard_errors.h"

#include <cmath>
#include <limits>

#include "program_fit/evaluation.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

double sum_of_products(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

bool usable(double v) {
    return std::isfinite(v) && v > 0.0;
}

// The index of the constant that is coordinate `coordinate` of the space's points.
int constant_of(const FitSpace& space, int coordinate) {
    // Walks the constants and counts only the free ones; seen starts at -1, so the first free
    // constant is coordinate 0. Example: free = {false, true, true} and coordinate 1 give constant
    // 2. If no free constant matches, the result is CONSTANTS.
    int constant = 0;
    for (int seen = -1; constant < CONSTANTS; ++constant)
        if (space.free[constant] && ++seen == coordinate) break;
    return constant;
}

// (high - low) / (c_high - c_low) of the compared points, for `constant`.
std::vector<double> quotient(const Evaluation& high, const Evaluation& low, int constant) {
    const double step = high.constants[constant] - low.constants[constant];
    std::vector<double> column(high.compared.size());
    for (size_t i = 0; i < column.size(); ++i)
        column[i] = (high.compared[i] - low.compared[i]) / step;
    return column;
}

}  // namespace

std::vector<double> jacobian_column(const FitSpace& space, const double* x, int coordinate) {
    return jacobian_columns(space, x, {coordinate}).front();
}

std::vector<std::vector<double>> jacobian_columns(const FitSpace& space, const double* x,
                                                  std::vector<int> coordinates, Evaluation* at_x) {
    const int n = space.dimension();
    if (coordinates.empty())
        for (int m = 0; m < n; ++m)
            coordinates.push_back(m);
    std::vector<std::vector<double>> points;
    for (int coordinate : coordinates) {
        std::vector<double> lower(x, x + n), upper(x, x + n);
        // Example: x[coordinate] = 2.0 gives dx = 2e-4, so the points are 2.0002 and 1.9998.
        const double dx = DIFFERENCE_STEP * std::fabs(x[coordinate]);
        lower[coordinate] -= dx;
        upper[coordinate] += dx;
        // Upper goes before lower, so evaluation 2m is the upper and 2m+1 the lower point of
        // coordinates[m]; the quotient call below relies on that order.
        points.push_back(upper);
        points.push_back(lower);
    }
    // x goes after all the pairs, so its evaluation is e.back().
    if (at_x != nullptr) points.emplace_back(x, x + n);
    const std::vector<Evaluation> e = evaluate_each(space, points);
    if (at_x != nullptr) *at_x = e.back();
    std::vector<std::vector<double>> columns;
    for (size_t m = 0; m < coordinates.size(); ++m)
        columns.push_back(quotient(e[2 * m], e[2 * m + 1], constant_of(space, coordinates[m])));
    return columns;
}

double standard_error_of_one(double s, const std::vector<double>& column) {
    const double information = sum_of_products(column, column);
    if (!std::isfinite(s) || !usable(information)) return NaN;
    return std::sqrt(s * s / information);
}
