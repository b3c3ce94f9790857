// A screen: every group of an experiment (each well, with `--by well`) fitted on its own, the
// groups side by side on the machine's cores, each group's result handed on as soon as it is
// made, so that a screen of 10^5 wells can be written while it runs and a stopped run keeps
// every group it finished.
//
// A group's fit is the experiment's fit of that group alone (its curves, its law's constants,
// its S0s or baselines where asked), from the same starts (analysis/fit_search.h) and with the
// same profile intervals and bounds (statistics/model_fit.h) as the report's grouped fit: the
// groups share no constant, so each group's optimum and intervals are the whole fit's. Work
// grows in proportion to the groups: each group's curves are listed once (Model::group_curves),
// and nothing searches all groups or all curves for one of them.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/answer.h"
#include "analysis/fit_search.h"
#include "model/model.h"
#include "statistics/model_fit.h"

// One group's result, as the outputs write it.
struct ScreenGroup {
    int index = 0;                    // its place among the groups, from 0
    std::string name;                 // "p1 A1", "wild type"
    std::vector<std::string> curves;  // its curves' files
    std::string well, plate;          // its first curve's, where the experiment names them
    bool made = false;                // a fit was made (more points than constants)
    bool converged = false;
    int points = 0, fitted = 0;  // compared, and constants fitted
    double sum_of_squares = 0.0;
    int starts_run = 0, starts_at_best = 0;
    std::vector<AnswerConstant> constants;  // the law's, then the specificity
    std::string failure;                    // why the fit could not be made, where it threw
};

// What the work of a screen came to, counted: for the tests of its growth, and the summary.
struct ScreenCounts {
    std::atomic<long long> groups{0};  // handed on
    std::atomic<long long> curves{0};  // taken into a group's part
    std::atomic<long long> points{0};  // compared in the groups' fits
    std::atomic<long long> failed{0};  // groups whose fit threw
};

// The screen's problem: the experiment's model with its groups, the law's start, and where
// each curve of the model sits on its plate.
struct ScreenInput {
    Model model;
    std::vector<double> law_start;
    std::vector<std::string> well, plate;  // per curve of the model; empty where unknown
    ConstantUnits units;
    std::vector<std::string> left_out;  // by the choice of points, a line per curve and reason
};

// Throws formats::InputError as experiment_model and the choice of points do. The input is
// taken, not copied: a screen's curves are held once besides the model's.
ScreenInput screen_input(AnalysisInput in);

// The constants every group's result may hold, in order, as make_answer names them (their
// results empty): the columns of a screen's table.
std::vector<AnswerConstant> screen_constants(const ScreenInput& screen);

// Starts fitted per group (analysis/fit_search.h): the three of lowest sum of squares among the
// search's dozen. A well's surface has one valley, or runs off to a limit, and the starts'
// sums of squares say which: on simulated wells (the 120 of tests/analysis/
// screen_growth_test.cpp, 1,000 of bench/make_screen.py) every well reached the optimum of
// all the starts, and the same intervals, with a quarter of the fits.
constexpr int SCREEN_FITTED_STARTS = 3;
// The profile intervals' ends to 2^-20 of their values (a millionth), not the grouped fits' 2^-30:
// far below what any interval is quoted to, and a third fewer evaluations of each profile.
constexpr int SCREEN_INTERVAL_BITS = 20;

struct ScreenContext {
    int threads = 1;
    ScreenCounts* counts = nullptr;  // none: not counted
    // Fits one group's part from the law's start (none: the experiment's fit, searched_fit
    // with intervals). The tests give a cheaper one to count the rest of the work.
    std::function<ModelFit(const Model& part, const std::vector<double>& start)> fit;
    SearchEffort effort{SCREEN_FITTED_STARTS, SCREEN_INTERVAL_BITS};
};

// Fits every group apart, calling `done` once per group as it is made, from any thread but
// never two at once, in the order they finish. A group whose fit throws is handed on unmade,
// with the reason.
void fit_screen(const ScreenInput& screen, const ScreenContext& context,
                const std::function<void(const ScreenGroup&)>& done);
