/*
 * Maps a point of the fit space to rate constants, taking free ones from x in index order scaled
 * by constant_mid and held ones from held; sum_of_squares_in writes them into the workspace, then
 * calls the objective.
 */
#include "program_fit/fit_space.h"

#include "simulation/objective.h"
#include "simulation/workspace.h"

int FitSpace::dimension() const {
    int n = 0;
    for (int j = 0; j < CONSTANTS; ++j)
        n += free[j] ? 1 : 0;
    return n;
}

FitSpace space_with_free(std::vector<int> free_constants) {
    FitSpace space;
    for (int j = 0; j < CONSTANTS; ++j) {
        space.free[j] = false;
        space.held[j] = fit_workspace.constant_mid[j];
    }
    for (int j : free_constants)
        space.free[j] = true;
    return space;
}

void constants_at(const FitSpace& space, const double* x, double* constants) {
    int i = 0;
    for (int j = 0; j < CONSTANTS; ++j)
        constants[j] = space.free[j] ? x[i++] * fit_workspace.constant_mid[j] : space.held[j];
    if (constants[0] < 0.0) constants[0] = 0.0;
}

void set_constants(const FitSpace& space, const double* x) {
    constants_at(space, x, fit_workspace.rate_constants);
}

double sum_of_squares_in(const FitSpace& space, const double* x) {
    set_constants(space, x);
    return sum_of_squares_of_constants();
}
