/*
 * Fits a model one group at a time, and builds one group's sub-problem around a joint optimum.
 * fit_groups_apart runs Levenberg-Marquardt on every group's part in parallel from each start. It
 * keeps each part's best end and writes the constants back into one whole-model fit through the
 * part's original indices. fitted_part takes the whole fit's optimum and the per-group rows from
 * shared_rows_of_groups. It gives the group's part a prior on the shared constants, made of every
 * other group's rows.
 */
#include "statistics/group_fits.h"

#include <algorithm>

#include "statistics/parallel.h"
#include "statistics/tolerances.h"

bool shares_constants(const Model& m, const FreeConstants& free) {
    for (int j = 0; j < m.size(); ++j)
        if (free[j] && m.level(j) == Level::SHARED) return true;
    return false;
}

namespace {

// part.original[k] is the whole-model index of the part's constant k, so this picks the part's
// values out of a whole-model vector.
std::vector<double> mapped(const ModelPart& part, const std::vector<double>& whole) {
    std::vector<double> x(part.model.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = whole[part.original[k]];
    return x;
}

FreeConstants mapped(const ModelPart& part, const FreeConstants& whole) {
    FreeConstants free(part.model.size());
    for (std::size_t k = 0; k < free.size(); ++k)
        free[k] = whole[part.original[k]];
    return free;
}

// The best of the starts for one part, and how many starts reached it.
LeastSquaresFit best_part(const ModelPart& part, const std::vector<std::vector<double>>& starts,
                          const FreeConstants& free, int& at_best) {
    LeastSquaresFit best;
    std::vector<double> ends;
    for (const std::vector<double>& start : starts) {
        LeastSquaresFit fit = levenberg_marquardt(part.model, mapped(part, start), free);
        if (fit.at.defined) ends.push_back(fit.at.rss);
        if (fit.at.defined && (!best.at.defined || fit.at.rss < best.at.rss)) best = std::move(fit);
    }
    // Counts the defined ends whose excess over the best is within STARTS_AGREE times the best sum
    // of squares. With a best of 10 and STARTS_AGREE 1e-4, an end of 10.001 counts. If no start
    // gave a defined fit, ends is empty and at_best is 0.
    at_best = 0;
    for (double rss : ends)
        at_best += rss - best.at.rss <= STARTS_AGREE * best.at.rss ? 1 : 0;
    return best;
}

}  // namespace

LeastSquaresFit fit_groups_apart(const Model& m, const std::vector<std::vector<double>>& starts,
                                 const FreeConstants& free, int threads, int* at_best) {
    const int groups = static_cast<int>(m.groups.size());
    std::vector<ModelPart> parts(groups);
    std::vector<LeastSquaresFit> fits(groups);
    std::vector<int> reached(groups, 0);
    parallel_for(threads, groups, [&](int g) {
        parts[g] = group_part(m, g);
        fits[g] = best_part(parts[g], starts, mapped(parts[g], free), reached[g]);
    });
    // The whole fit is credited with its worst group's count of agreeing starts; with no groups
    // the count is 0.
    if (at_best != nullptr)
        *at_best = groups > 0 ? *std::min_element(reached.begin(), reached.end()) : 0;
    LeastSquaresFit whole;
    // starts must not be empty. The first start supplies every constant that no group's fit
    // replaces, including all of a part whose fit left x empty.
    whole.x = starts.front();
    whole.free = free;
    whole.converged = true;
    for (int g = 0; g < groups; ++g) {
        const std::vector<int>& original = parts[g].original;
        // One group without a defined or converged fit marks the whole fit as not converged.
        if (!fits[g].at.defined) whole.converged = false;
        whole.converged = whole.converged && fits[g].converged;
        whole.iterations = std::max(whole.iterations, fits[g].iterations);
        for (std::size_t k = 0; k < original.size(); ++k) {
            whole.x[original[k]] = fits[g].x.empty() ? whole.x[original[k]] : fits[g].x[k];
            if (!fits[g].free.empty()) whole.free[original[k]] = fits[g].free[k];
        }
        // Bound and limit indices come back in the part's numbering and are mapped to the whole
        // model's.
        for (int k : fits[g].at_bound)
            whole.at_bound.push_back(original[k]);
        for (int k : fits[g].at_limit)
            whole.at_limit.push_back(original[k]);
    }
    // The linearisation is redone on the whole model, so rss and the Jacobian cover every curve.
    whole.at = linearise(m, whole.x, whole.free);
    return whole;
}

FittedPart fitted_part(const Model& m, int group, const LeastSquaresFit& optimum,
                       const FreeConstants& free, const std::vector<Eigen::MatrixXd>& rows,
                       const std::vector<int>& shared) {
    FittedPart p;
    p.part = group_part(m, group);
    p.x = mapped(p.part, optimum.x);
    p.free = mapped(p.part, free);
    if (!shared.empty()) {
        // The other groups' rows, stacked and reduced to as many as there are shared constants.
        Eigen::Index count = 0;
        for (int g = 0; g < static_cast<int>(rows.size()); ++g)
            if (g != group) count += rows[g].rows();
        // Each group's block is [H'' | r''], hence one column per shared constant plus the
        // residual column.
        Eigen::MatrixXd others(count, static_cast<Eigen::Index>(shared.size()) + 1);
        Eigen::Index at = 0;
        for (int g = 0; g < static_cast<int>(rows.size()); ++g) {
            if (g == group) continue;
            others.middleRows(at, rows[g].rows()) = rows[g];
            at += rows[g].rows();
        }
        SharedPrior& prior = p.part.model.prior;
        for (int j : shared) {
            // Each shared constant must be among the part's constants; otherwise this index would
            // equal the part's size.
            const auto k = std::find(p.part.original.begin(), p.part.original.end(), j);
            prior.parameters.push_back(static_cast<int>(k - p.part.original.begin()));
            prior.centre.push_back(optimum.x[j]);
        }
        prior.R = others.leftCols(static_cast<Eigen::Index>(shared.size()));
        prior.r0 = others.rightCols(1);
    }
    // The other groups' sum of squares at the optimum, less what the prior holds of it.
    const Linearisation part_at = linearise(p.part.model, p.x, p.free, false);
    // At p.x, the part's sum of squares plus offset equals the whole fit's optimum.at.rss.
    p.offset = optimum.at.rss - part_at.rss;
    return p;
}
