#include "import/time_grid.h"

#include <cmath>
#include <tuple>

#include "formats/place_ranges.h"

namespace velkor_import {

namespace {

constexpr double LONGEST = 1e8;  // time units: 1e10 steps per evaluation and curve
// The integrator's time is a sum of steps: it may run this far past a whole number of them.
constexpr double TIME_ROUNDING = 1e-9;

// velkor's steps for an interval: (to - from) / 0.01 + 0.5, cut to a whole number.
double interval_steps(double from, double to) {
    return std::floor((to - from) / STEP + 0.5);
}

std::string shift_text(double shift, const formats::Unit& unit) {
    return formats::brief_number(shift) + " " + unit.name;
}

std::string share_text(double share) {
    return formats::brief_number(std::round(share * 1000) / 10) + " %";
}

// Steps are whole and may pass a million: no exponent.
std::string whole(double n) {
    return std::to_string(static_cast<long long>(n));
}

std::string reads(int n) {
    return std::to_string(n) + (n == 1 ? " read" : " reads");
}

std::vector<double> times_in(const ProblemCurve& curve, const formats::Unit& unit) {
    const formats::Conversion to_unit(curve.source_time, unit);
    std::vector<double> t;
    for (const Point& p : curve.points)
        t.push_back(to_unit(p.time));
    return t;
}

// "min: 15050 steps per evaluation, every time on the 0.01 grid"-style figures of a unit.
std::string figures(const GridAssessment& a, bool chosen) {
    if (!a.feasible) return "too long";
    std::string text = whole(a.steps) + (chosen ? " steps per evaluation, " : " steps, ");
    if (a.unreached) return text + reads(a.unreached) + " velkor will not reach";
    if (a.largest_shift == 0)
        text += chosen ? "every time on the 0.01 grid" : "on the grid";
    else
        text += (chosen ? "velkor moves times onto its 0.01 grid by up to " : "shifts up to ") +
                shift_text(a.largest_shift, a.unit) + " (" + share_text(a.largest_share) +
                " of a read's spacing)";
    return text;
}

}  // namespace

CurveReach velkor_reach(const std::vector<double>& t) {
    CurveReach r;
    if (t.empty()) return r;
    const double last = t.back() + TIME_ROUNDING * std::max(1.0, std::fabs(t.back()));
    double steps = 0;
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        const double n = interval_steps(t[k], t[k + 1]);
        if (k == 0 && n < START_UP_STEPS) {
            r.why = "inside velkor's four start-up steps";
            break;
        }
        if (!(n >= 1)) {
            r.why = "on the 0.01 step of the read before";
            break;
        }
        // Each step is checked against the curve's last time before the next is taken.
        if (steps + n - 1 >= START_UP_STEPS && (steps + n - 1) * STEP > last) {
            r.why = "carried past the curve's last time by velkor's rounded steps";
            break;
        }
        steps += n;
        const double shift = std::fabs(steps * STEP - t[k + 1]);
        const double spacing = t[k + 1] - t[k];
        // A shift below a millionth of a step is rounding noise of the unit conversion.
        if (shift >= 1e-6 * STEP) {
            if (shift > r.largest_shift) r.largest_shift = shift, r.shift_at = k + 1;
            if (spacing > 0) r.largest_share = std::max(r.largest_share, shift / spacing);
        }
        r.reached = k + 2;
        r.steps = steps;
    }
    return r;
}

GridAssessment assess_grid(const std::vector<ProblemCurve>& curves, const formats::Unit& unit) {
    GridAssessment a;
    a.unit = unit;
    for (const ProblemCurve& curve : curves) {
        const std::vector<double> t = times_in(curve, unit);
        for (double x : t)
            if (!(std::fabs(x) <= LONGEST)) a.feasible = false;
        if (!a.feasible) continue;
        const CurveReach r = velkor_reach(t);
        a.unreached += static_cast<int>(t.size() - r.reached);
        // A curve cut short still costs its span while it is tried.
        a.steps += r.reached == t.size() ? r.steps : std::round(t.back() / STEP);
        a.largest_share = std::max(a.largest_share, r.largest_share);
        if (r.largest_shift > a.largest_shift) {
            a.largest_shift = r.largest_shift;
            a.largest_shift_at = curve.label + ", " +
                                 formats::place_text(curve.places, curve.points[r.shift_at].place);
        }
    }
    return a;
}

void choose_time_unit(Problem& problem, const std::optional<formats::Unit>& requested,
                      const std::string& reason) {
    std::vector<GridAssessment> candidates;
    if (requested) {
        candidates.push_back(assess_grid(problem.curves, *requested));
    } else {
        for (const char* name : {"h", "min", "s"})
            candidates.push_back(assess_grid(problem.curves, *formats::time_unit(name)));
    }
    // The coarsest unit that places every read well; else the most reads reached, then the
    // least shift of a read against its spacing, then the fewest steps.
    const GridAssessment* best = nullptr;
    for (const GridAssessment& a : candidates)
        if (!best && a.placed_well()) best = &a;
    const bool well = best != nullptr;
    if (!best) {
        const auto cost = [](const GridAssessment& a) {
            return std::make_tuple(!a.feasible, a.unreached, a.largest_share, a.steps);
        };
        best = &candidates[0];
        for (const GridAssessment& a : candidates)
            if (cost(a) < cost(*best)) best = &a;
    }
    if (!best->feasible)
        throw formats::InputError("times too long for a 0.01 step: a time beyond 1e8 " +
                                  best->unit.name + " would take over 1e10 steps");
    problem.time = best->unit;
    problem.steps = best->steps;
    problem.largest_shift = best->largest_shift;
    problem.largest_shift_at = best->largest_shift_at;
    const std::string limit = share_text(WELL_PLACED_SHARE);
    const std::string why =
        requested ? (reason.empty() ? "--time-unit" : reason)
        : well    ? "chosen: the coarsest in which velkor reaches every read, none moved by "
                    "over " +
                     limit + " of its spacing"
               : "chosen: no unit lets velkor reach every read within " + limit +
                     " of its spacing; this one reaches the most and moves them least";
    problem.time_choice.push_back("time unit " + best->unit.name + " (" + why +
                                  "): " + figures(*best, true));
    for (const GridAssessment& a : candidates)
        if (&a != best)
            problem.time_choice.push_back("  in " + a.unit.name + ": " + figures(a, false));
}

void put_on_grid(Problem& problem) {
    for (ProblemCurve& curve : problem.curves) {
        const std::vector<double> t = times_in(curve, problem.time);
        // The times as measured: velkor rounds their intervals itself, and the companions,
        // whose curves are exact, take them as they are.
        for (std::size_t i = 0; i < t.size(); ++i)
            curve.points[i].time = t[i];
        const formats::Conversion to_unit(curve.source_time, problem.time);
        for (SelectedOut& out : curve.selection_out)
            out.read.time = to_unit(out.read.time);
        const CurveReach r = velkor_reach(t);
        curve.velkor_reached = r.reached;
        curve.unreached_why = r.why;
    }
}

}  // namespace velkor_import
