#include "analysis/exact_fits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/curve_statistics.h"
#include "analysis/fit_search.h"
#include "experiment/curves_model.h"
#include "model/curve_residuals.h"
#include "problem/fit_program_limits.h"
#include "text/number_text.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The fit program's curve departs from the exact one where they differ by more than this
// share of the residual sd: the step then moves the fit by a visible part of the noise.
constexpr double DEPARTURE = 0.1;
// Hamming's method at the fixed step is stable while the rate's slope times the step,
// Vmax / Km x 0.01 for Michaelis-Menten, stays below about this.
constexpr double STABLE_SLOPE = 0.85;
// The fit program's constant agrees with the exact one within this relative gap: a thousandth
// is below what the step's departures move and above the fit program's own resolution.
constexpr double AGREEMENT = 1e-3;
// Below this p the residuals' signs are taken to run in stretches.
constexpr double RUNS_LEVEL = 0.05;

std::string number(double v) {
    return number_text(v, "%.6g");
}

int role_index(const Law& law, ConstantRole role) {
    for (std::size_t j = 0; j < law.constants.size(); ++j)
        if (law.constants[j].role == role) return static_cast<int>(j);
    return -1;
}

// The largest departure of the fit program's values from the exact ones at the compared
// points, and where.
struct Departure {
    double size = 0.0;
    int curve = -1, point = -1;
};

Departure largest_departure(const Analysis& r, const std::vector<double>& x) {
    Departure d;
    for (std::size_t c = 0; c < r.model.curves.size(); ++c) {
        const ModelCurve& curve = r.model.curves[c];
        const std::vector<double> exact = curve_values(r.model, static_cast<int>(c), x, curve.t);
        for (std::size_t i = 0; i < exact.size(); ++i) {
            const PointRow& row = r.curves[c].points[curve.point[i]];
            if (!row.held_compared) continue;  // a read the fit program does not reach
            const double program = row.held;
            const double gap = std::fabs(program - exact[i]);
            if (gap > d.size || (std::isnan(gap) && d.curve < 0))
                d = {gap, static_cast<int>(c), curve.point[i]};
        }
    }
    return d;
}

// The next finer unit of a time unit and how many of it make one; empty when unknown.
struct FinerUnit {
    std::string name;
    int factor = 0;
};

FinerUnit finer_unit(const std::string& unit) {
    if (unit == "h" || unit == "hr" || unit == "hours" || unit == "hour") return {"min", 60};
    if (unit == "min" || unit == "minutes" || unit == "minute") return {"s", 60};
    if (unit == "s" || unit == "sec" || unit == "seconds" || unit == "second") return {"ms", 1000};
    return {};
}

// What would make the fit program agree: a unit fine enough that Vmax / Km x 0.01 falls
// below the stable slope at the exact optimum, or nothing where that optimum is Km -> 0.
std::string step_advice(const Analysis& r, double slope_exact) {
    if (!(slope_exact < std::numeric_limits<double>::infinity()))
        return "No finer time unit makes the fit program agree: the exact fit takes " + r.name(0) +
               " to its lower bound, so the data bound it only from above (see the "
               "free fit)";
    if (!(slope_exact > 0.0)) return "Give the times in a finer unit to make the fit program agree";
    const double needed = std::ceil(slope_exact / STABLE_SLOPE);
    const FinerUnit finer = finer_unit(r.time_unit);
    std::string advice = "To make the fit program agree, give the times in a unit at least " +
                         significant(needed, 3) + " times finer";
    if (finer.factor > 0 && finer.factor >= needed)
        advice += " (" + finer.name + " instead of " + r.time_unit + " makes its step " +
                  std::to_string(finer.factor) + " times finer)";
    return advice;
}

// Whether the fit program's constant 0 and the exact fit's agree to the digits printed.
bool same_estimate(double program, double exact) {
    return program == exact || std::fabs(program - exact) <= AGREEMENT * std::fabs(exact);
}

void warn_step(Analysis& r, const Departure& d) {
    const int km = role_index(r.law, ConstantRole::AFFINITY),
              vmax = role_index(r.law, ConstantRole::MAXIMAL_RATE);
    const double exact_km = r.exact_held.made ? r.exact_held.x[r.model.law_parameters[0][0]] : NaN;
    std::string cause = "its fixed step of 0.01 time units does not follow these curves";
    double slope_exact = NaN;
    if (km >= 0 && vmax >= 0) {
        const double v = r.constants[vmax], slope = v / r.constants[km] * FIT_PROGRAM_STEP;
        if (r.constants[km] > 0.0 && slope > STABLE_SLOPE)
            cause = "its fixed step of 0.01 time units is too coarse for these constants (" +
                    r.name(vmax) + " / " + r.name(km) + " x 0.01 = " + significant(slope, 3) +
                    ", where Hamming's method is stable only below about " +
                    significant(STABLE_SLOPE, 2) + ")";
        else if (r.constants[km] == 0.0)
            cause += " (at " + r.name(km) + " 0 the rate falls from " + r.name(vmax) +
                     " to 0 at once, which no fixed step follows)";
        // Constant 0 is the Michaelis constant in every law of the table.
        if (km == 0 && r.exact_held.made)
            slope_exact = exact_km > 0.0 ? v / exact_km * FIT_PROGRAM_STEP
                                         : std::numeric_limits<double>::infinity();
    }
    const std::string program_km = r.name(0) + " " + number(r.constants[0]);
    const std::string verdict =
        same_estimate(r.constants[0], exact_km)
            ? "; its " + program_km + " agrees with the same fit on exact curves all the same. "
            : ", so its " + program_km +
                  " is the step's, not the data's. The same fit with exact curves gives " +
                  r.name(0) + " " + number(exact_km) + ": trust that one, or the free fit. ";
    r.warnings.emplace_back(
        r.parameter_file, 0, "fit_program_step",
        "the fit program's curves depart from the law's exact curves by up to " + number(d.size) +
            " (" + significant(d.size / r.residual_sd, 2) + " residual sd, at " +
            r.curves[d.curve].file + " point " + std::to_string(d.point) + "): " + cause + verdict +
            step_advice(r, slope_exact) +
            "; the picture draws the exact curve and marks where the fit program's departs");
}

}  // namespace

std::vector<double> free_start(const Model& m, const std::vector<double>& law_constants) {
    std::vector<double> x = start_values(m, law_constants);
    if (!m.options.kcat) return x;
    // kcat = Vmax / [E], with the mean [E] of the group's curves.
    for (std::size_t g = 0; g < m.groups.size(); ++g) {
        double sum = 0.0;
        int count = 0;
        for (int k : m.group_curves[g]) {
            sum += m.curves[k].enzyme;
            ++count;
        }
        const int rate = law_parameter(m, static_cast<int>(g), ConstantRole::MAXIMAL_RATE);
        if (rate >= 0 && count > 0 && sum > 0.0) x[rate] /= sum / count;
    }
    return x;
}

std::vector<double> law_constants_of(const Model& m, const ModelFit& fit,
                                     const std::vector<double>& otherwise) {
    std::vector<double> law(otherwise);
    if (!fit.made) return law;
    for (std::size_t j = 0; j < law.size() && j < m.law_parameters[0].size(); ++j)
        law[j] = fit.x[m.law_parameters[0][j]];
    return law;
}

ModelFit held_exactly(const Model& m, const std::vector<double>& held, bool intervals,
                      int threads) {
    FreeConstants first_only(m.size(), false);
    first_only[m.law_parameters[0][0]] = true;
    return searched_fit(m, {start_values(m, held)}, first_only, intervals, threads);
}

ExactFits fit_exactly(const Model& model, const Model& experiment_model, bool experiment,
                      const std::vector<double>& mid, int threads, const ModelFit* held) {
    ExactFits f;
    f.held = held != nullptr ? *held : held_exactly(model, mid, false, threads);
    // From the midpoints and from the held optimum: the free fit contains the held one, so it
    // never ends above it.
    f.free = searched_fit(
        model,
        {start_values(model, mid), start_values(model, law_constants_of(model, f.held, mid))}, {},
        true, threads);
    if (!experiment) return f;
    if (experiment_model.law.form == LawForm::MECHANISM) {
        // A mechanism starts where its file says; its own evaluations take the threads (the
        // model's evaluation_threads), so its fit runs on one.
        f.experiment = searched_fit(
            experiment_model,
            {start_values(experiment_model, law_start(experiment_model.law, {}))}, {}, true, 1);
        return f;
    }
    // The experiment's fit from the free fit's constants too (kcat from Vmax by each group's [E]).
    std::vector<std::vector<double>> starts{free_start(experiment_model, mid)};
    if (f.free.made)
        starts.push_back(free_start(experiment_model, law_constants_of(model, f.free, mid)));
    f.experiment = searched_fit(experiment_model, starts, {}, true, threads);
    return f;
}

void fill_held_exactly(Analysis& r, int threads) {
    const std::vector<double> mid = law_start(r.law, r.ranges);
    const ModelFit& held = r.exact_held = held_exactly(r.model, mid, true, threads);
    const int km = r.model.law_parameters[0][0];
    r.constants = mid;
    r.at_range_ends.assign(mid.size(), {NaN, NaN});
    r.quality = NaN;
    if (held.made) {
        r.constants[0] = held.x[km];
        r.sum_of_squares = held.sum_of_squares;
        r.residual_sd = held.n >= 2 ? std::sqrt(held.sum_of_squares / (held.n - 1)) : NaN;
        const ConstantResult& c = held.constants[km];
        r.standard_error = c.standard_error;
        r.ci95[0] = c.low;
        r.ci95[1] = c.high;
        r.held.interval = c.interval;
        r.held.no_dependence = c.estimate == Estimate::NOT_DETERMINED;
        r.runs = held.runs;
        // Each refit is constant 0 alone, started from the held optimum and from the midpoint:
        // one constant moved a little from the held fit needs no search of its own.
        FreeConstants first_only(r.model.size(), false);
        first_only[km] = true;
        for (std::size_t j = 1; j < mid.size(); ++j)
            for (int end = 0; end < 2; ++end) {
                std::vector<double> at = mid;
                at[j] = end == 0 ? r.ranges.constant_min[j] : r.ranges.constant_max[j];
                std::vector<double> from_held = at;
                from_held[0] = held.x[km];
                const ModelFit refit = fit_model(
                    r.model,
                    {{start_values(r.model, from_held), start_values(r.model, at)}, first_only,
                     false, threads});
                r.at_range_ends[j][end] = refit.made ? refit.x[km] : NaN;
            }
    }
    // The held fit's values at every point, as the fit program's would be: on exact curves.
    const std::vector<double> x = start_values(r.model, r.constants);
    for (std::size_t c = 0; c < r.curves.size(); ++c) {
        CurveResult& curve = r.curves[c];
        if (curve.points.empty()) continue;
        std::vector<double> times;
        for (const PointRow& row : curve.points)
            times.push_back(row.time - curve.points.front().time);
        const std::vector<double> values = curve_values(r.model, static_cast<int>(c), x, times);
        for (std::size_t i = 0; i < values.size(); ++i) {
            curve.points[i].held = values[i];
            curve.points[i].held_compared = curve.points[i].compared;
        }
    }
    r.points_sampled.clear();
    for (const CurveResult& curve : r.curves)
        r.points_sampled.push_back(static_cast<int>(curve.points.size()));
    summarise_curves(r);
}

void mark_program_departures(const std::vector<ProgramCurve>& drawn, Analysis& r) {
    const std::vector<double> x = start_values(r.model, r.constants);
    const double tolerance = DEPARTURE * r.residual_sd;
    for (std::size_t c = 0; c < r.curves.size() && c < drawn.size(); ++c) {
        CurveResult& curve = r.curves[c];
        if (curve.points.empty() || !(tolerance > 0.0)) continue;
        // The fit program's curve where it departs from the exact curve of its fit, each
        // stretch closed by a gap (NaN).
        const double origin = curve.points.front().time;
        const ProgramCurve& program = drawn[c];
        std::vector<double> times;
        for (double t : program.time)
            times.push_back(t - origin);
        const std::vector<double> exact = curve_values(r.model, static_cast<int>(c), x, times);
        bool inside = false;
        for (std::size_t k = 0; k < exact.size(); ++k) {
            const bool departs = !(std::fabs(program.value[k] - exact[k]) <= tolerance);
            if (departs) {
                curve.program_time.push_back(program.time[k]);
                curve.program_value.push_back(program.value[k]);
            } else if (inside) {
                curve.program_time.push_back(NaN);
                curve.program_value.push_back(NaN);
            }
            inside = departs;
        }
    }
    const Departure d = largest_departure(r, x);
    if (d.curve >= 0 && tolerance > 0.0 && !(d.size <= tolerance)) warn_step(r, d);
}

TailFacts tail_facts(const Analysis& r) {
    TailFacts facts;
    const Model& model = r.answer_model();
    const ModelFit& fit = r.answer_fit();
    const std::vector<double> x = fit.made ? fit.x : start_values(r.model, r.constants);
    const Model& at = fit.made ? model : r.model;
    for (std::size_t c = 0; c < r.curves.size(); ++c) {
        const CurveResult& curve = r.curves[c];
        std::vector<double> times;
        for (const PointRow& row : curve.points)
            times.push_back(row.time - curve.points.front().time);
        std::vector<double> values = c < at.curves.size()
                                         ? curve_values(at, static_cast<int>(c), x, times)
                                         : std::vector<double>(times.size(), NaN);
        // In the curve file's quantity, as the checks read the points.
        if (c < at.curves.size() && at.curves[c].observed == Observed::PRODUCT)
            for (double& v : values)
                v = at.curves[c].s0 - v / at.curves[c].stoichiometry;
        facts.simulated.push_back(std::move(values));
    }
    if (!fit.made) {
        facts.residual_sd = r.residual_sd;
        return facts;
    }
    facts.residual_sd = fit.n > fit.k ? std::sqrt(fit.sum_of_squares / (fit.n - fit.k)) : NaN;
    const ResidualRuns& runs = fit.runs;
    if (runs.made && runs.p_value < RUNS_LEVEL)
        facts.misfit = "its residuals run in stretches of one sign, runs test p = " +
                       significant(runs.p_value, 2);
    else if (!runs.made && runs.positive + runs.negative >= 2)
        facts.misfit = "every curve's residuals have one sign";
    return facts;
}
