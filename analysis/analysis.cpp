/*
 * Answers the Analysis's lookups: the free fit's result for a law constant, whether the
 * experiment's model is more than the law alone, and which fit and model the answer reads, chosen
 * by answer.fit.
 */
#include "analysis/analysis.h"

const ConstantResult& Analysis::free(int j) const {
    // law_parameters[0][j] maps law constant j of the first group to its parameter index in the
    // free fit.
    return free_fit.constants[model.law_parameters[0][j]];
}

bool Analysis::has_experiment() const {
    const ObservationOptions& o = experiment_model.options;
    bool product = false;
    for (const ModelCurve& c : experiment_model.curves)
        product = product || c.observed == Observed::PRODUCT;
    // Any one of these makes the experiment's model differ from the free fit's.
    return o.fit_s0 || o.baseline || o.dead_time || o.fit_factor || o.kcat ||
           experiment_model.groups.size() > 1 || product ||
           experiment_model.law.form == LawForm::MECHANISM;
}

const ModelFit& Analysis::answer_fit() const {
    switch (answer.fit) {
        case AnswerFit::EXPERIMENT:
            return experiment_fit;
        case AnswerFit::FREE:
            return free_fit;
        case AnswerFit::HELD:
            break;
    }
    // HELD, and any value outside the listed cases, reads the held fit on exact curves.
    return exact_held;
}

const Model& Analysis::answer_model() const {
    return answer.fit == AnswerFit::EXPERIMENT ? experiment_model : model;
}
