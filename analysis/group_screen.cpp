/*
 * Fits a screen: each group of an experiment model is fitted on its own, in parallel, and its
 * result is handed back as a ScreenGroup through a callback. screen_input builds the model, the
 * law's starting constants, the units, and each curve's well and plate from an AnalysisInput.
 * screen_constants lists the constants that a group's answer names. fit_screen splits the model by
 * group and fits each part with context.fit when one is set, or else by a searched fit from the
 * law's start. A group whose fit throws is reported with its failure message in place of a result.
 */
#include "analysis/group_screen.h"

#include <exception>
#include <mutex>
#include <utility>

#include "analysis/fit_search.h"
#include "experiment/curves_model.h"
#include "model/mechanism_law.h"
#include "statistics/parallel.h"

namespace {

// One start, built from the law's constants, with every constant free and intervals made. The
// search runs on one thread, since fit_screen already runs groups in parallel.
ModelFit experiment_fit(const Model& part, const std::vector<double>& law_constants,
                        const SearchEffort& effort) {
    return searched_fit(part, {start_values(part, law_constants)}, {}, true, 1, effort);
}

ScreenGroup group_result(const ScreenInput& s, int g, const ModelPart& part, const ModelFit& fit) {
    const Model& m = s.model;
    ScreenGroup r;
    r.index = g;
    r.name = m.groups[g];
    for (int c : m.group_curves[g])
        r.curves.push_back(m.curves[c].name);
    // The well and plate come from the group's first curve. A group with no curves keeps their
    // defaults.
    if (!m.group_curves[g].empty()) {
        const int first = m.group_curves[g].front();
        r.well = s.well[first];
        r.plate = s.plate[first];
    }
    r.points = part.model.points();
    r.made = fit.made;
    r.converged = fit.converged;
    r.fitted = fit.k;
    r.sum_of_squares = fit.sum_of_squares;
    r.starts_run = fit.starts_run;
    r.starts_at_best = fit.starts_at_best;
    const Answer answer = make_answer(AnswerFit::EXPERIMENT, part.model, fit, s.units);
    // The part holds one group, so its constants are taken from the answer's first group.
    if (!answer.groups.empty()) r.constants = answer.groups.front().constants;
    return r;
}

}  // namespace

ScreenInput screen_input(AnalysisInput given) {
    ScreenInput s;
    std::vector<MeasuredCurve> curves = std::move(given.curves);
    const ExperimentDescription* d = given.experiment ? &*given.experiment : nullptr;
    // Point choices are applied before the model is built, so points left out never enter it.
    s.left_out = apply_point_choices(curves, given.points, d);
    // When a mechanism is given, its law replaces given.law.
    const Law law = given.mechanism ? mechanism_law(given.mechanism) : given.law;
    s.model = experiment_model(law, curves, d, given.choices);
    s.law_start = law_start(law, given.ranges);
    s.units = {given.conc_unit, given.time_unit};
    // Well and plate follow the curves' order. Each is empty when there is no experiment
    // description or when the curve has no record in it.
    for (const MeasuredCurve& c : curves) {
        const CurveRecord* record = d != nullptr ? d->curve(c.file) : nullptr;
        s.well.push_back(record != nullptr ? record->well : "");
        s.plate.push_back(record != nullptr ? record->plate : "");
    }
    return s;
}

std::vector<AnswerConstant> screen_constants(const ScreenInput& s) {
    if (s.model.groups.empty()) return {};
    const Model part = group_part(s.model, 0).model;
    // A fit that made every constant and the specificity: its answer names them all.
    ModelFit named;
    named.made = true;
    named.constants.resize(part.size());
    named.specificity.assign(1, ConstantResult{});
    named.specificity[0].estimate = Estimate::VALUE;
    const Answer answer = make_answer(AnswerFit::EXPERIMENT, part, named, s.units);
    return answer.groups.empty() ? std::vector<AnswerConstant>{} : answer.groups.front().constants;
}

void fit_screen(const ScreenInput& s, const ScreenContext& context,
                const std::function<void(const ScreenGroup&)>& done) {
    std::mutex handing;
    const int groups = static_cast<int>(s.model.groups.size());
    // context.counts is updated by every group, as is the done callback.
    parallel_for(context.threads, groups, [&](int g) {
        ScreenGroup r;
        try {
            const ModelPart part = group_part(s.model, g);
            const ModelFit fit = context.fit
                                     ? context.fit(part.model, s.law_start)
                                     : experiment_fit(part.model, s.law_start, context.effort);
            r = group_result(s, g, part, fit);
            if (context.counts != nullptr) {
                context.counts->curves += static_cast<long long>(part.model.curves.size());
                context.counts->points += part.model.points();
            }
        } catch (const std::exception& e) {
            r = ScreenGroup{};
            r.index = g;
            r.name = s.model.groups[g];
            r.failure = e.what();
            if (context.counts != nullptr) ++context.counts->failed;
        }
        // The lock means done is never run by two groups at once, and the group count is also
        // raised under it.
        const std::lock_guard<std::mutex> hold(handing);
        if (context.counts != nullptr) ++context.counts->groups;
        done(r);
    });
}
