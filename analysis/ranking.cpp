#include "analysis/ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/number_text.h"

void rank(std::vector<LawFit>& fits) {
    for (LawFit& f : fits)
        f.aicc = aicc(f.sum_of_squares, f.n, f.k);
    // AICc to a millionth: laws whose fits meet at a limit (a divisor at infinity is
    // Michaelis-Menten) tie in the last digits, and keep the table's order rather than the
    // order their rounding happens to give.
    const auto key = [](double aicc) { return std::round(aicc / AICC_RESOLUTION); };
    std::stable_sort(fits.begin(), fits.end(), [&key](const LawFit& a, const LawFit& b) {
        return key(a.aicc) < key(b.aicc) || (!std::isnan(a.aicc) && std::isnan(b.aicc));
    });
    if (fits.empty()) return;
    double total = 0.0;
    for (LawFit& f : fits) {
        f.delta = f.aicc - fits.front().aicc;
        total += std::exp(-0.5 * f.delta);
    }
    for (LawFit& f : fits)
        f.weight = std::exp(-0.5 * f.delta) / total;
}

namespace {

std::string model_name(const LawFit& f) {
    return f.law + " (" + f.program + (f.observation == "as measured" ? "" : ", " + f.observation) +
           ")";
}

// Which changed the answer: against the best model as measured, and the best model of the
// best law as measured.
std::string law_or_observation(const std::vector<LawFit>& ranked) {
    const LawFit& best = ranked.front();
    const LawFit* measured = nullptr;
    const LawFit* same_law_measured = nullptr;
    for (const LawFit& f : ranked) {
        if (f.observation != "as measured") continue;
        if (measured == nullptr) measured = &f;
        if (same_law_measured == nullptr && f.program == best.program) same_law_measured = &f;
    }
    bool varies = false;
    for (const LawFit& f : ranked)
        varies = varies || f.observation != "as measured";
    if (!varies) return "";
    if (measured == nullptr || &best == measured) {
        return measured == nullptr
                   ? ""
                   : " Fitting more of the observation does not improve on the curves as measured.";
    }
    const std::string km = best.names.empty() ? "" : best.names.front();
    std::string moves;
    if (same_law_measured != nullptr && !best.values.empty())
        moves = " " + km + " moves from " + significant(same_law_measured->values.front(), 4) +
                " (" + same_law_measured->observation + ") to " +
                significant(best.values.front(), 4) + ".";
    if (measured->program != best.program)
        return " The observation changed the answer: with " + best.observation + ", " + best.law +
               " (AICc " + significant(best.aicc, 5) + ") beats " + measured->law +
               " as measured (" + significant(measured->aicc, 5) + "), the best law as measured." +
               moves;
    return " The law stays, the observation changed the constants: " + best.law + " with " +
           best.observation + " is " + significant(measured->aicc - best.aicc, 3) +
           " lower in AICc than as measured." + moves;
}

}  // namespace

std::string law_verdict(const std::vector<LawFit>& ranked);

std::string contradiction(const LawFit& f) {
    for (std::size_t j = 0; j < f.roles.size() && j < f.values.size(); ++j) {
        if (f.roles[j] != ConstantRole::DECAY_RATE || !(f.high[j] < 0.0)) continue;
        return f.law + " (" + f.program + ") fits best with " + f.names[j] + " " +
               significant(f.values[j], 3) + " (95 %: " + significant(f.low[j], 3) + " .. " +
               significant(f.high[j], 3) +
               "), below 0: an activity that rises during the run (a lag or an activation), "
               "which is no loss of activity.";
    }
    return "";
}

std::string verdict(const std::vector<LawFit>& ranked) {
    // The laws whose fits contradict their meaning are set aside, with the reason.
    std::string set_aside;
    std::vector<LawFit> rest;
    for (const LawFit& f : ranked) {
        const std::string why = contradiction(f);
        if (why.empty()) {
            rest.push_back(f);
        } else if (set_aside.find(f.program) == std::string::npos) {
            set_aside += (set_aside.empty() ? "" : " ") + why;
        }
    }
    if (set_aside.empty()) {
        const std::string law = law_verdict(ranked);
        if (ranked.size() < 2 || std::isnan(ranked.front().aicc)) return law;
        return law + law_or_observation(ranked);
    }
    if (rest.empty()) return set_aside + " No law compared describes the curves.";
    // Among the others, ranked afresh: their deltas and weights without the laws set aside.
    rank(rest);
    std::string among = law_verdict(rest);
    if (rest.size() >= 2 && !std::isnan(rest.front().aicc)) among += law_or_observation(rest);
    return set_aside + " Among the other laws: " + among;
}

std::string law_verdict(const std::vector<LawFit>& ranked) {
    if (ranked.empty() || std::isnan(ranked.front().aicc))
        return "The laws cannot be ranked: too few points for the constants they fit.";
    const LawFit& best = ranked.front();
    const std::string weight = significant(best.weight, 3);
    if (ranked.size() == 1) return "Only " + best.law + " (" + best.program + ") was fitted.";
    // The next model of another law: a law's own observations are not rivals of it.
    std::size_t other = 1;
    while (other + 1 < ranked.size() && ranked[other].program == best.program)
        ++other;
    const LawFit& next = ranked[other];
    // A law's name alone where every model takes the curves as measured.
    bool varies = false;
    for (const LawFit& f : ranked)
        varies = varies || f.observation != "as measured";
    const std::string next_name = varies ? model_name(next) : next.law;
    if (next.program == best.program)
        return "Only " + best.law + " (" + best.program + ") was fitted.";
    const std::string delta = significant(next.delta, 3);
    if (next.delta < INDISTINCT)
        return "The data cannot tell " + model_name(best) + " from " + model_name(next) +
               ": their AICc differ by " + delta + ", less than 2.";
    // A law whose constants the data bound on one side only is not decisive evidence of the
    // effect those constants stand for, whatever its AICc.
    std::string bounded;
    for (std::size_t j = 0; j < best.estimates.size(); ++j)
        if (best.estimates[j] != "value") bounded += (bounded.empty() ? "" : ", ") + best.names[j];
    if (next.delta > DECISIVE && !bounded.empty())
        return "The data support " + model_name(best) + " over " + next_name + ", by " + delta +
               " in AICc, but not decisively: the data give no value of its " + bounded +
               ", only a bound or none; its Akaike weight is " + weight + ".";
    if (next.delta > DECISIVE)
        return "The data decisively support " + model_name(best) + ": the next law, " + next_name +
               ", is " + delta + " higher in AICc (over 10), and the best law's Akaike weight is " +
               weight + ".";
    return "The data support " + model_name(best) + " over " + next_name + ", by " + delta +
           " in AICc (between 2 and 10: substantial, not decisive); its Akaike "
           "weight is " +
           weight + ".";
}
