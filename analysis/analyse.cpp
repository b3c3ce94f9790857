/*
 * Runs one problem's analysis. The point choices are applied to a copy of the input, and
 * problem_of builds the Analysis and its two models without fitting anything. Then one of two
 * paths makes the fits. In the first, the model engine makes every fit on exact curves. In the
 * second, the fit program's record is taken while the exact fits run on a second thread. After the
 * fits, answer_of picks the answer, and it must exist before carry_conversion, answer_values and
 * triage_of read it. analyse_free_only takes a shorter path with the free fit alone.
 */
#include "analysis/analyse.h"

#include <cmath>
#include <exception>
#include <limits>
#include <thread>

#include "analysis/conversion_uncertainty.h"
#include "analysis/curve_statistics.h"
#include "analysis/fit_search.h"
#include "analysis/fit_warnings.h"
#include "analysis/rate_curves.h"
#include "model/mechanism_law.h"
#include "problem/compared_points.h"
#include "statistics/parallel.h"

namespace {

// Marks figures that have none: a group's S0 range before any curve is seen, and every range-end
// pair when no point was compared.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The input with the points the choices leave out no longer compared.
AnalysisInput chosen_points(const AnalysisInput& given, std::vector<std::string>& left_out) {
    // The caller's input stays as read; only this copy's curves are changed.
    AnalysisInput in = given;
    // apply_point_choices edits the copy's curves and returns one line per thing it dropped, which
    // becomes the analysis's left_out.
    left_out = apply_point_choices(in.curves, in.points, in.experiment ? &*in.experiment : nullptr);
    return in;
}

// Copies the problem's description and builds both models from the chosen curves; no fit is made
// here, so every fit field keeps its constructed value.
Analysis problem_of(const AnalysisInput& in, std::vector<std::string> left_out) {
    Analysis r;
    r.left_out = std::move(left_out);
    r.program = in.program;
    r.law = in.law;
    r.parameter_file = in.parameter_file;
    r.time_unit = in.time_unit;
    r.conc_unit = in.conc_unit;
    r.ranges = in.ranges;
    r.experiment = in.experiment;
    r.choices = in.choices;
    // The experiment as it was run: the law's model of it, or the mechanism given.
    const Law experiment_law = in.mechanism ? mechanism_law(in.mechanism) : r.law;
    r.experiment_model = experiment_model(experiment_law, in.curves,
                                          r.experiment ? &*r.experiment : nullptr, r.choices);
    // A mechanism compared beside the laws is its experiment's model alone: its species start
    // from the experiment's description, which the curves alone do not give.
    r.model =
        r.law.form == LawForm::MECHANISM ? r.experiment_model : curves_model(r.law, in.curves);
    // These rows later receive the held values, whether they come from the fit program or from the
    // exact curves, and then the answer's values.
    r.curves = curve_rows(in.curves);
    r.warnings = in.warnings;
    return r;
}

// The fit program's figures, from its own engine's record.
void take_program_fit(const ProgramFitRecord& p, Analysis& r) {
    // Every figure here is the record's own; nothing is recomputed from the curves except what
    // summarise_curves derives.
    r.constants = p.constants;
    r.quality = p.quality;
    r.standard_error = p.standard_error;
    r.ci95[0] = p.interval.lower.end();
    r.ci95[1] = p.interval.upper.end();
    r.runs = p.runs;
    r.held.never_moves = p.never_moves;
    r.held.no_dependence = p.no_dependence;
    r.held.interval = p.interval;
    r.at_range_ends = p.at_range_ends;
    r.points_sampled = p.points_sampled;
    // Both loops stop at the shorter of the analysis's and the record's lists, so curves or points
    // the record lacks keep their held values unset.
    for (std::size_t c = 0; c < r.curves.size() && c < p.simulated.size(); ++c) {
        std::vector<PointRow>& points = r.curves[c].points;
        for (std::size_t i = 0; i < points.size() && i < p.simulated[c].size(); ++i) {
            points[i].held = p.simulated[c][i];
            points[i].held_compared =
                fit_program_compares(static_cast<int>(i), p.points_sampled[c], points[i].measured);
        }
    }
    // Runs after the held values are in place; sum_of_squares and residual_sd are written after
    // it, so those two figures are always the record's.
    summarise_curves(r);
    r.sum_of_squares = p.sum_of_squares;
    r.residual_sd = p.residual_sd;
    // With no compared point the range-end refits say nothing, so every pair becomes NaN, NaN.
    if (r.points_compared < 1)
        for (std::array<double, 2>& ends : r.at_range_ends)
            ends = {NaN, NaN};
}

// The model engine's fits beside the fit program's own, which its static engine runs on this
// thread: they share nothing.
ProgramFitRecord fit_beside_program(const AnalysisHooks& hooks, const std::vector<double>& mid,
                                    const AnalysisContext& context, Analysis& r) {
    ExactFits fits;
    std::exception_ptr failed;
    // One thread is left to the fit program running here, and the exact fits get the rest, never
    // fewer than one: 4 threads give 3, and 1 or 2 threads give 1.
    const int threads = std::max(context.threads - 1, 1);
    // The new thread writes only fits and failed, and r is read by it while this thread only runs
    // the hook; both are read back here only after join.
    std::thread exact([&]() {
        try {
            fits = fit_exactly(r.model, r.experiment_model, r.has_experiment(), mid, threads);
        } catch (...) {
            // The exception is kept to be rethrown after join, since one escaping a thread's
            // function would end the program.
            failed = std::current_exception();
        }
    });
    ProgramFitRecord record;
    try {
        record = hooks.program_fit();
    } catch (...) {
        // A std::thread still joinable when destroyed ends the program, so the exact fits are
        // awaited before the hook's exception goes on; if both fail, the hook's exception is the
        // one thrown.
        exact.join();
        throw;
    }
    exact.join();
    // A failure of the exact fits discards the record the fit program made.
    if (failed) std::rethrow_exception(failed);
    // The fits reach r only once both sides have succeeded.
    r.exact_held = std::move(fits.held);
    r.free_fit = std::move(fits.free);
    r.experiment_fit = std::move(fits.experiment);
    return record;
}

// Each group's answer as the design's verdict weighs it: Km, the maximal rate, the
// specificity, and the range of its curves' S0.
std::vector<GroupAnswer> group_answers(const Analysis& r) {
    // One entry per answer group, in order, reading that group's curves by the same index in the
    // answer's model.
    std::vector<GroupAnswer> answers;
    const Model& m = r.answer_model();
    for (std::size_t g = 0; g < r.answer.groups.size(); ++g) {
        GroupAnswer a;
        a.name = r.answer.groups[g].name;
        a.kcat = m.options.kcat;
        for (const AnswerConstant& c : r.answer.groups[g].constants) {
            if (c.key == "km") a.km = c.result;
            // Keys are matched by name, so a later constant with a matching key overwrites an
            // earlier one.
            if (c.key == "vmax" || c.key == "kcat") a.rate = c.result;
            if (c.key == "vmax_km" || c.key == "kcat_km") a.specificity = c.result;
        }
        // Both ends start as NaN so the first curve sets them; a group with no curves keeps NaN.
        // S0 of 5, 2 and 8 gives s_low 2 and s_high 8.
        a.s_low = NaN;
        a.s_high = NaN;
        for (int k : m.group_curves[g]) {
            const double s0 = m.curves[k].s0;
            a.s_low = std::isnan(a.s_low) ? s0 : std::fmin(a.s_low, s0);
            a.s_high = std::isnan(a.s_high) ? s0 : std::fmax(a.s_high, s0);
        }
        answers.push_back(a);
    }
    return answers;
}

// Every curve's verdict and the design's, beside the fits.
ProblemTriage triage_of(const AnalysisInput& in, const Analysis& r, int threads) {
    // The rate curves are rebuilt from the curves passed in, and the point choices are applied to
    // them here.
    std::vector<RateCurve> curves =
        rate_curves(in.curves, r.experiment ? &*r.experiment : nullptr, r.choices.by);
    choose_points(curves, in.points);
    return triage_problem(curves, group_answers(r), r.conc_unit, threads);
}

// The conversion's uncertainty (a calibration, a measured blank) carried into the answer's
// intervals: each direction's refit from the answer's optimum, on the curves converted again
// (analysis/conversion_uncertainty.h). `in`: the input with its points chosen.
void carry_conversion(const AnalysisInput& in, Analysis& r, int threads) {
    // Without an experiment description there is nothing converted, and the answer's conversion
    // line stays as make_answer left it.
    if (!r.experiment) return;
    std::vector<std::string> files;
    for (const MeasuredCurve& c : in.curves)
        files.push_back(c.file);
    const ConversionPlan plan = conversion_plan(*r.experiment, files, in.calibration_exact);
    // The conversion line is written even where the plan has nothing to carry or no fit was made.
    r.answer.conversion = conversion_line(plan);
    if (!plan.any() || !r.answer.made) return;
    std::vector<std::vector<ConversionShare>> shares;
    const bool experiment = r.answer.fit == AnswerFit::EXPERIMENT;
    const ModelFit& fit = r.answer_fit();
    // Refits are made only for an answer that can be fitted again; a held answer gets no shares,
    // so each of its constants goes through with_conversion with an empty list.
    if (!plan.sources.empty() && r.answer.fit != AnswerFit::HELD) {
        const Law law = in.mechanism ? mechanism_law(in.mechanism) : r.law;
        // Shifts the curves by one source's shift in the direction of sign and rebuilds the same
        // kind of model as the answer's. It then refits starting from the answer's optimum alone
        // and returns the answer's constants there, or an empty vector where the refit is not
        // made.
        const ConversionRefit refit = [&](const ConversionShift& shift, double sign) {
            const std::vector<MeasuredCurve> curves =
                shifted_curves(in.curves, *r.experiment, shift, sign);
            // Built as problem_of built the two models: the experiment's from the law or the
            // mechanism, the free fit's from the law on the curves.
            const Model m = experiment ? experiment_model(law, curves, &*r.experiment, r.choices)
                                       : curves_model(r.law, curves);
            const ModelFit f = fit_model(m, {{fit.x}, fit.fitted, false, 1});
            return f.made ? constant_values(r.answer, m, f.x) : std::vector<double>();
        };
        // The number of values each refit yields, in constant_values' order, so the shares line up
        // with the answer's constants.
        const int count =
            static_cast<int>(constant_values(r.answer, r.answer_model(), fit.x).size());
        shares = conversion_shares(plan, refit, count, threads);
    }
    // i walks the constants group by group, in the order constant_values uses, so shares[i]
    // belongs to the i-th constant; any constant beyond the shares gets an empty list. The fit's n
    // − k goes with each constant.
    std::size_t i = 0;
    std::vector<ConstantResult> results;
    for (AnswerGroup& g : r.answer.groups)
        for (AnswerConstant& c : g.constants) {
            c.result = with_conversion(
                c.result, i < shares.size() ? shares[i] : std::vector<ConversionShare>(), plan,
                fit.n - fit.k);
            results.push_back(c.result);
            ++i;
        }
    if (r.answer.fit == AnswerFit::HELD && !plan.sources.empty())
        r.answer.conversion += "; not carried into the held fit (too few points to fit again)";
    else
        r.answer.conversion += uncarried_note(plan, results);
}

}  // namespace

// The experiment's fit counts only where the experiment's model is more than the law and its fit
// was made; the held fit on exact curves is the fallback.
Answer answer_of(const Analysis& r) {
    AnswerFit kind = AnswerFit::HELD;
    if (r.has_experiment() && r.experiment_fit.made)
        kind = AnswerFit::EXPERIMENT;
    else if (r.free_fit.made)
        kind = AnswerFit::FREE;
    // Free and held answers both read r.model; only the experiment's answer reads
    // experiment_model.
    const Model& model = kind == AnswerFit::EXPERIMENT ? r.experiment_model : r.model;
    const ModelFit& fit = kind == AnswerFit::EXPERIMENT ? r.experiment_fit
                          : kind == AnswerFit::FREE     ? r.free_fit
                                                        : r.exact_held;
    Answer answer = make_answer(kind, model, fit, {r.conc_unit, r.time_unit});
    // Derived constants are added only to the experiment's answer, since they come from the
    // experiment's fit.
    if (kind == AnswerFit::EXPERIMENT) add_derived(answer, r.derived);
    return answer;
}

Analysis analyse(const AnalysisInput& in, const AnalysisHooks& hooks,
                 const AnalysisContext& context) {
    std::vector<std::string> left_out;
    const AnalysisInput chosen = chosen_points(in, left_out);
    Analysis r = problem_of(chosen, std::move(left_out));
    // A mechanism's curves are integrated: its evaluations take the budget (model/model.h).
    if (in.mechanism) r.experiment_model.evaluation_threads = context.threads;
    // The law's starting constants from the ranges: the start of every exact fit here.
    const std::vector<double> mid = law_start(r.law, r.ranges);
    // Beyond what the fit program reads no figure of the held fit can be its own: the model
    // engine makes that fit too, and the fit program's slow steps are spared.
    r.beyond_fit_program = warn_beyond_fit_program(in.plot_lines, in.curves, r);
    std::vector<ProgramCurve> drawn;
    // Without a fit program hook, or where the problem is larger than the fit program reads, the
    // held fit is made on exact curves. In that case no record is taken and drawn stays empty.
    if (r.beyond_fit_program || !hooks.program_fit) {
        fill_held_exactly(r, context.threads);
        // The exact held fit is passed to fit_exactly.
        const ExactFits fits = fit_exactly(r.model, r.experiment_model, r.has_experiment(), mid,
                                           context.threads, &r.exact_held);
        r.free_fit = fits.free;
        r.experiment_fit = fits.experiment;
    } else {
        const ProgramFitRecord record = fit_beside_program(hooks, mid, context, r);
        take_program_fit(record, r);
        drawn = record.drawn;
    }
    // Derived from the experiment's fit whichever fit becomes the answer; answer_of adds them only
    // to the experiment's answer.
    r.derived = derived_results(r.experiment_model, r.experiment_fit, true, 1);
    r.answer = answer_of(r);
    // Passed the chosen input, so the conversion's refits use the curves as compared.
    carry_conversion(chosen, r, context.threads);
    const ModelFit& answer = r.answer_fit();
    // Where no fit was made, the curves' values come from the start values built from the held
    // constants.
    answer_values(r.answer_model(), answer.made ? answer.x : start_values(r.model, r.constants),
                  r.curves);
    if (!drawn.empty()) mark_program_departures(drawn, r);
    if (in.triage) r.triage = triage_of(in, r, context.threads);
    warn_about_fit(r);
    if (hooks.input_checks) {
        // The input checks' warnings go before those known from the input.
        std::vector<Warning> warnings = hooks.input_checks(tail_facts(r), r.points_sampled);
        warnings.insert(warnings.end(), r.warnings.begin(), r.warnings.end());
        r.warnings = std::move(warnings);
    }
    return r;
}

Analysis analyse_free_only(const AnalysisInput& in, bool as_run, const AnalysisContext& context) {
    std::vector<std::string> left_out;
    Analysis r = problem_of(chosen_points(in, left_out), std::move(left_out));
    // The experiment's model replaces the law on the curves, so the free fit is of the experiment
    // as it was run.
    if (as_run) r.model = r.experiment_model;
    // A mechanism's evaluations take the threads (model/model.h), so its search runs on one.
    const bool mechanism = r.model.law.form == LawForm::MECHANISM;
    if (mechanism) r.model.evaluation_threads = context.threads;
    const std::vector<double> start = free_start(r.model, law_start(r.law, r.ranges));
    // With no point to compare, no search is made and free_fit keeps its constructed value.
    if (r.model.points() > 0)
        r.free_fit = searched_fit(r.model, {start}, {}, true, mechanism ? 1 : context.threads);
    if (mechanism) r.derived = derived_results(r.model, r.free_fit, true, 1);
    r.answer = make_answer(r.free_fit.made ? AnswerFit::FREE : AnswerFit::HELD, r.model, r.free_fit,
                           {r.conc_unit, r.time_unit});
    // The fit field is set to FREE even where no fit was made, so answer_fit() reads free_fit.
    // Otherwise it would fall to exact_held, which this path never fills.
    r.answer.fit = AnswerFit::FREE;
    // r.derived is filled only for a mechanism, so other laws add nothing here.
    add_derived(r.answer, r.derived);
    answer_values(r.model, r.free_fit.made ? r.free_fit.x : start, r.curves);
    if (in.triage) r.triage = triage_of(in, r, context.threads);
    warn_about_free_fit_only(r);
    return r;
}
