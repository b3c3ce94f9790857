/*
 * Builds a model's linearisation at x: each curve's residuals and Jacobian, plus the shared
 * prior's rows, with only the free constants' columns kept, and their summed RSS. Each
 * CurveResiduals maps its Jacobian columns to constant indices through `columns`. restricted,
 * column_scales and linear_rss work on that same layout, and linear_rss predicts the RSS after a
 * step d.
 */
#include "statistics/linearisation.h"

#include <algorithm>
#include <cmath>

#include "statistics/parallel.h"

FreeConstants every_constant(const Model& model) {
    return FreeConstants(model.size(), true);
}

int free_count(const FreeConstants& free) {
    return static_cast<int>(std::count(free.begin(), free.end(), true));
}

namespace {

// The prior's rows at x: r = r0 - R (p - centre), J = R.
CurveResiduals prior_residuals(const Model& m, const std::vector<double>& x, bool jacobian) {
    CurveResiduals out;
    out.defined = true;
    const SharedPrior& prior = m.prior;
    // An empty prior stays defined with empty residuals, so it adds 0 to RSS.
    if (prior.empty()) return out;
    Eigen::VectorXd moved(static_cast<Eigen::Index>(prior.parameters.size()));
    for (std::size_t k = 0; k < prior.parameters.size(); ++k)
        moved[static_cast<Eigen::Index>(k)] = x[prior.parameters[k]] - prior.centre[k];
    out.r = prior.r0 - prior.R * moved;
    if (jacobian) {
        out.columns = prior.parameters;
        // The Jacobian is taken as minus dr/dx, the convention linear_rss uses in r - J d; for r =
        // r0 - R(p - centre) that is R itself.
        out.jacobian = prior.R;
    }
    return out;
}

// Keeps the Jacobian's columns of the free constants.
void keep_free(CurveResiduals& c, const FreeConstants& free) {
    std::vector<int> kept;
    for (std::size_t k = 0; k < c.columns.size(); ++k)
        if (free[c.columns[k]]) kept.push_back(static_cast<int>(k));
    // Every column is free: nothing is copied.
    if (kept.size() == c.columns.size()) return;
    Eigen::MatrixXd j(c.jacobian.rows(), static_cast<Eigen::Index>(kept.size()));
    std::vector<int> columns;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Kept columns stay in their order, and `columns` still names each one's constant.
        j.col(static_cast<Eigen::Index>(k)) = c.jacobian.col(kept[k]);
        columns.push_back(c.columns[kept[k]]);
    }
    c.jacobian = std::move(j);
    c.columns = std::move(columns);
}

}  // namespace

Linearisation linearise(const Model& model, const std::vector<double>& x, const FreeConstants& free,
                        bool jacobian) {
    Linearisation at;
    at.jacobian = jacobian;
    const int n = static_cast<int>(model.curves.size());
    at.curves.resize(n);
    // Each call writes only its own curve's slot, so the threads never write the same element.
    auto curve = [&](int c) {
        at.curves[c] = curve_residuals(model, c, x, jacobian);
        if (jacobian) keep_free(at.curves[c], free);
    };
    // A mechanism's curve is integrated (a millisecond or so): its curves are spread over the
    // threads the model is given. A law's exact curves cost less than a thread.
    if (model.evaluation_threads > 1)
        parallel_for(model.evaluation_threads, n, curve);
    else
        for (int c = 0; c < n; ++c)
            curve(c);
    at.prior = prior_residuals(model, x, jacobian);
    if (jacobian) keep_free(at.prior, free);
    at.defined = true;
    for (const CurveResiduals& c : at.curves) {
        at.defined = at.defined && c.defined;
        at.rss += c.r.squaredNorm();
    }
    at.rss += at.prior.r.squaredNorm();
    // One undefined curve makes RSS NaN, so no comparison with it is true.
    if (!at.defined) at.rss = std::nan("");
    return at;
}

Linearisation restricted(const Linearisation& at, const FreeConstants& free) {
    Linearisation kept = at;
    for (CurveResiduals& c : kept.curves)
        keep_free(c, free);
    keep_free(kept.prior, free);
    return kept;
}

std::vector<double> column_scales(const Model& model, const Linearisation& at) {
    std::vector<double> sum(model.size(), 0.0);
    auto add = [&sum](const CurveResiduals& c) {
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            sum[c.columns[k]] += c.jacobian.col(static_cast<Eigen::Index>(k)).squaredNorm();
    };
    for (const CurveResiduals& c : at.curves)
        add(c);
    add(at.prior);
    std::vector<double> scale(model.size(), 0.0);
    for (std::size_t j = 0; j < sum.size(); ++j)
        scale[j] = sum[j] > 0.0 && std::isfinite(sum[j]) ? std::sqrt(sum[j]) : 1.0;
    return scale;
}

// d is indexed by constant over the whole model, and only entries that have a column count. With r
// = 1, J = 2 and d = 0.25, a curve gives (1 - 0.5)^2 = 0.25.
double linear_rss(const Linearisation& at, const std::vector<double>& d) {
    auto after = [&d](const CurveResiduals& c) {
        Eigen::VectorXd step(static_cast<Eigen::Index>(c.columns.size()));
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            step[static_cast<Eigen::Index>(k)] = d[c.columns[k]];
        return (c.r - c.jacobian * step).squaredNorm();
    };
    double sum = after(at.prior);
    for (const CurveResiduals& c : at.curves)
        sum += after(c);
    return sum;
}
