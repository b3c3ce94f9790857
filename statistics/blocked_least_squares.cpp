#include "statistics/blocked_least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "statistics/tolerances.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A partner of a dependent column is a column whose coefficient in the null direction is at
// least this (the columns being of unit length): smaller ones are rounding.
constexpr double PARTNER = 1e-6;

// One eliminated block: R z + S y = s for its constants z (scaled, in pivoted order) and the
// constants y eliminated after it.
struct Block {
    std::vector<int> constants;  // natural order of its columns
    MatrixXd R, S;
    VectorXd s;
    Eigen::VectorXi pivot;  // column k of R is constants[pivot[k]]
    int rank = 0;
    std::vector<std::vector<int>> dependent;
};

// Eliminates the first k columns of A = [X | Y | b] (X scaled), with damping rows
// sqrt(lambda) I under X. `rest` receives the rows left for [Y | b].
Block eliminate(const MatrixXd& a, const std::vector<int>& constants, double lambda,
                MatrixXd& rest) {
    const Index k = static_cast<Index>(constants.size());
    Block b;
    b.constants = constants;
    if (k == 0) {
        rest = a;
        return b;
    }
    const Index damping = lambda > 0.0 ? k : 0;
    MatrixXd full(a.rows() + damping, a.cols());
    full.topRows(a.rows()) = a;
    if (damping > 0) {
        full.bottomRows(damping).setZero();
        full.bottomLeftCorner(damping, k).diagonal().setConstant(std::sqrt(lambda));
    }
    const Eigen::ColPivHouseholderQR<MatrixXd> qr(full.leftCols(k));
    const MatrixXd rotated = qr.householderQ().adjoint() * full.rightCols(a.cols() - k);
    const Index top = std::min(k, full.rows());
    b.R = MatrixXd::Zero(k, k);
    b.R.topRows(top) = qr.matrixQR().topRows(top).triangularView<Eigen::Upper>();
    b.S = MatrixXd::Zero(k, a.cols() - k - 1);
    b.s = VectorXd::Zero(k);
    b.S.topRows(top) = rotated.topRows(top).leftCols(a.cols() - k - 1);
    b.s.head(top) = rotated.topRows(top).rightCols(1);
    rest = rotated.bottomRows(full.rows() - top);
    b.pivot = qr.colsPermutation().indices();
    while (b.rank < k && std::fabs(b.R(b.rank, b.rank)) > RANK_TOLERANCE)
        ++b.rank;
    // Each column past the rank, with the columns it is a combination of.
    const Index r = b.rank;
    for (Index j = r; j < k; ++j) {
        std::vector<int> set{constants[b.pivot[j]]};
        if (r > 0) {
            const VectorXd w =
                b.R.topLeftCorner(r, r).triangularView<Eigen::Upper>().solve(b.R.col(j).head(r));
            for (Index i = 0; i < r; ++i)
                if (std::fabs(w[i]) > PARTNER) set.push_back(constants[b.pivot[i]]);
        }
        std::sort(set.begin(), set.end());
        b.dependent.push_back(set);
    }
    return b;
}

// The block's constants from those after it: z = R^-1 (s - S y), in natural order.
VectorXd back_substitute(const Block& b, const VectorXd& later) {
    const Index k = static_cast<Index>(b.constants.size());
    if (k == 0) return VectorXd();
    VectorXd z = b.s;
    if (later.size() > 0) z -= b.S * later;
    z = b.R.triangularView<Eigen::Upper>().solve(z);
    VectorXd x(k);
    for (Index j = 0; j < k; ++j)
        x[b.pivot[j]] = z[j];
    return x;
}

// The block's covariance and its covariance with the later constants, from theirs (natural
// order throughout, scaled variables).
void block_covariance(const Block& b, const MatrixXd& later, MatrixXd& own, MatrixXd& cross) {
    const Index k = static_cast<Index>(b.constants.size());
    // A block without constants (a group whose constants are all shared by the groups, as a
    // mechanism's may be) has no covariance of its own.
    if (k == 0) {
        own.resize(0, 0);
        cross.resize(0, later.rows());
        return;
    }
    const MatrixXd inverse = b.R.triangularView<Eigen::Upper>().solve(MatrixXd::Identity(k, k));
    MatrixXd zz = inverse * inverse.transpose();
    MatrixXd zy(k, later.rows());
    if (later.rows() > 0) {
        const MatrixXd w = inverse * b.S;
        zz += w * later * w.transpose();
        zy = -w * later;
    }
    own.resize(k, k);
    cross.resize(k, later.rows());
    for (Index i = 0; i < k; ++i) {
        cross.row(b.pivot[i]) = zy.row(i);
        for (Index j = 0; j < k; ++j)
            own(b.pivot[i], b.pivot[j]) = zz(i, j);
    }
}

// The free constants of a curve's columns at one level, and where they are in its Jacobian.
struct Columns {
    std::vector<int> constants, positions;
};

Columns at_level(const Model& m, const CurveResiduals& c, Level level) {
    Columns out;
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
        if (m.level(c.columns[k]) != level) continue;
        out.constants.push_back(c.columns[k]);
        out.positions.push_back(static_cast<int>(k));
    }
    return out;
}

// [J_own J_group J_shared | r] of one curve, each column divided by its scale.
MatrixXd curve_rows(const CurveResiduals& c, const std::vector<Columns>& levels,
                    const std::vector<double>& scales) {
    Index width = 1;
    for (const Columns& l : levels)
        width += static_cast<Index>(l.positions.size());
    MatrixXd a(c.r.size(), width);
    Index col = 0;
    for (const Columns& l : levels)
        for (std::size_t k = 0; k < l.positions.size(); ++k)
            a.col(col++) = c.jacobian.col(l.positions[k]) / scales[l.constants[k]];
    a.col(col) = c.r;
    return a;
}

// Rows that keep |A v| for every v: R of A's QR, at most as many rows as A has columns. A
// curve's rows shrink to a handful before they are stacked with the others'.
MatrixXd compressed(const MatrixXd& a) {
    if (a.rows() <= a.cols()) return a;
    const Eigen::HouseholderQR<MatrixXd> qr(a);
    return qr.matrixQR().topRows(a.cols()).triangularView<Eigen::Upper>();
}

MatrixXd stacked(const std::vector<MatrixXd>& parts, Index width) {
    Index rows = 0;
    for (const MatrixXd& p : parts)
        rows += p.rows();
    MatrixXd out(rows, width);
    Index at = 0;
    for (const MatrixXd& p : parts) {
        out.middleRows(at, p.rows()) = p;
        at += p.rows();
    }
    return out;
}

// The whole elimination: per curve, per group, then the shared constants.
struct Elimination {
    std::vector<Block> curves, groups;
    Block shared;
    std::vector<MatrixXd> group_shared_rows;  // per group: its rows left at the shared level
    std::vector<int> shared_constants;
    std::vector<std::vector<int>> dependent() const {
        std::vector<std::vector<int>> all;
        for (const Block& b : curves)
            all.insert(all.end(), b.dependent.begin(), b.dependent.end());
        for (const Block& b : groups)
            all.insert(all.end(), b.dependent.begin(), b.dependent.end());
        all.insert(all.end(), shared.dependent.begin(), shared.dependent.end());
        return all;
    }
};

Elimination eliminate_all(const Model& m, const Linearisation& at,
                          const std::vector<double>& scales, double lambda) {
    Elimination e;
    const int n_groups = static_cast<int>(m.groups.size());
    e.curves.resize(m.curves.size());
    e.groups.resize(n_groups);
    std::vector<MatrixXd> shared_rows;
    std::vector<int> shared_constants;
    for (int g = 0; g < n_groups; ++g) {
        std::vector<MatrixXd> group_rows;
        std::vector<int> group_constants;
        Index width = 1;
        // Each group's own curves, not every curve for each group: a screen has thousands.
        for (const int c : m.group_curves[g]) {
            const CurveResiduals& curve = at.curves[c];
            const std::vector<Columns> levels = {at_level(m, curve, Level::CURVE),
                                                 at_level(m, curve, Level::GROUP),
                                                 at_level(m, curve, Level::SHARED)};
            group_constants = levels[1].constants;
            shared_constants = levels[2].constants;
            MatrixXd rest;
            e.curves[c] =
                eliminate(curve_rows(curve, levels, scales), levels[0].constants, lambda, rest);
            width = rest.cols();
            group_rows.push_back(compressed(rest));
        }
        MatrixXd rest;
        e.groups[g] = eliminate(stacked(group_rows, width), group_constants, lambda, rest);
        shared_rows.push_back(compressed(rest));
        e.group_shared_rows.push_back(shared_rows.back());
    }
    // The prior's rows are the shared constants' alone.
    if (at.prior.r.size() > 0) {
        const Columns shared = at_level(m, at.prior, Level::SHARED);
        shared_constants = shared.constants;
        shared_rows.push_back(curve_rows(at.prior, {shared}, scales));
    }
    MatrixXd rest;
    e.shared = eliminate(stacked(shared_rows, static_cast<Index>(shared_constants.size()) + 1),
                         shared_constants, lambda, rest);
    e.shared_constants = shared_constants;
    return e;
}

}  // namespace

std::vector<double> damped_step(const Model& m, const Linearisation& at,
                                const std::vector<double>& scales, double lambda) {
    const Elimination e = eliminate_all(m, at, scales, lambda);
    std::vector<double> d(m.size(), 0.0);
    auto store = [&](const Block& b, const VectorXd& x) {
        for (std::size_t k = 0; k < b.constants.size(); ++k)
            d[b.constants[k]] = x[static_cast<Index>(k)] / scales[b.constants[k]];
    };
    const VectorXd shared = back_substitute(e.shared, VectorXd());
    store(e.shared, shared);
    std::vector<VectorXd> group(e.groups.size());
    for (std::size_t g = 0; g < e.groups.size(); ++g) {
        group[g] = back_substitute(e.groups[g], shared);
        store(e.groups[g], group[g]);
    }
    for (std::size_t c = 0; c < e.curves.size(); ++c) {
        const VectorXd& own_group = group[m.curves[c].group];
        VectorXd later(own_group.size() + shared.size());
        later << own_group, shared;
        store(e.curves[c], back_substitute(e.curves[c], later));
    }
    return d;
}

namespace {

// The covariance of a full-rank elimination, scaled back and times s2.
Covariance covariance_of(const Model& m, const Elimination& e, const std::vector<double>& scales,
                         double s2) {
    Covariance cov;
    cov.defined = true;
    cov.standard_error.assign(m.size(), NaN);
    auto unscale = [&](MatrixXd& c, const std::vector<int>& rows, const std::vector<int>& cols) {
        for (Index i = 0; i < c.rows(); ++i)
            for (Index j = 0; j < c.cols(); ++j)
                c(i, j) *= s2 / (scales[rows[i]] * scales[cols[j]]);
    };
    MatrixXd shared, none;
    block_covariance(e.shared, MatrixXd(), shared, none);
    const std::vector<int>& s = e.shared.constants;
    const Index ns = static_cast<Index>(s.size());
    std::vector<MatrixXd> group_joint(e.groups.size());
    for (std::size_t g = 0; g < e.groups.size(); ++g) {
        MatrixXd own, cross;
        block_covariance(e.groups[g], shared, own, cross);
        const Index ng = own.rows();
        MatrixXd& joint = group_joint[g];
        joint.resize(ng + ns, ng + ns);
        joint.topLeftCorner(ng, ng) = own;
        joint.topRightCorner(ng, ns) = cross;
        joint.bottomLeftCorner(ns, ng) = cross.transpose();
        joint.bottomRightCorner(ns, ns) = shared;
        std::vector<int> constants = e.groups[g].constants;
        constants.insert(constants.end(), s.begin(), s.end());
        MatrixXd kept = joint;
        unscale(kept, constants, constants);
        for (std::size_t k = 0; k < constants.size(); ++k)
            cov.standard_error[constants[k]] =
                std::sqrt(kept(static_cast<Index>(k), static_cast<Index>(k)));
        cov.joint.push_back(constants);
        cov.joint_matrix.push_back(kept);
    }
    cov.blocks_of.resize(m.size());
    for (std::size_t g = 0; g < cov.joint.size(); ++g)
        for (std::size_t k = 0; k < cov.joint[g].size(); ++k)
            cov.blocks_of[cov.joint[g][k]].emplace_back(static_cast<int>(g), static_cast<int>(k));
    for (std::size_t c = 0; c < e.curves.size(); ++c) {
        const Block& b = e.curves[c];
        if (b.constants.empty()) continue;
        MatrixXd own, cross;
        block_covariance(b, group_joint[m.curves[c].group], own, cross);
        unscale(own, b.constants, b.constants);
        for (std::size_t k = 0; k < b.constants.size(); ++k)
            cov.standard_error[b.constants[k]] =
                std::sqrt(own(static_cast<Index>(k), static_cast<Index>(k)));
    }
    return cov;
}

}  // namespace

Covariance fit_covariance(const Model& m, const Linearisation& at, const FreeConstants& free,
                          double s2) {
    FreeConstants still = free;
    std::vector<std::vector<int>> not_determined;
    Linearisation kept = at;
    // Each round holds the constants found undetermined; a constant can only be found once, so
    // the rounds end.
    for (int round = 0; round <= m.size(); ++round) {
        const std::vector<double> scales = column_scales(m, kept);
        const Elimination e = eliminate_all(m, kept, scales, 0.0);
        const std::vector<std::vector<int>> dependent = e.dependent();
        if (dependent.empty()) {
            Covariance cov = std::isfinite(s2) ? covariance_of(m, e, scales, s2) : Covariance{};
            cov.not_determined = not_determined;
            if (cov.standard_error.empty()) cov.standard_error.assign(m.size(), NaN);
            return cov;
        }
        for (const std::vector<int>& set : dependent) {
            not_determined.push_back(set);
            for (int j : set)
                still[j] = false;
        }
        kept = restricted(kept, still);
    }
    Covariance cov;
    cov.standard_error.assign(m.size(), NaN);
    cov.not_determined = not_determined;
    return cov;
}

double Covariance::covariance(int a, int b) const {
    // A block both are in: a's blocks (one, or every group's for a shared constant) against
    // b's, which are in the blocks' order.
    if (a >= 0 && b >= 0 && a < static_cast<int>(blocks_of.size()) &&
        b < static_cast<int>(blocks_of.size())) {
        const std::vector<std::pair<int, int>>& of_b = blocks_of[b];
        for (const auto& [g, ia] : blocks_of[a]) {
            const auto ib = std::lower_bound(of_b.begin(), of_b.end(), std::make_pair(g, -1));
            if (ib != of_b.end() && ib->first == g) return joint_matrix[g](ia, ib->second);
        }
    }
    return a == b ? standard_error[a] * standard_error[a] : NaN;
}

double Covariance::variance(int a) const {
    return covariance(a, a);
}

double Covariance::correlation(int a, int b) const {
    return covariance(a, b) / std::sqrt(variance(a) * variance(b));
}

std::vector<MatrixXd> shared_rows_of_groups(const Model& m, const Linearisation& at,
                                            std::vector<int>& shared) {
    const std::vector<double> scales = column_scales(m, at);
    const Elimination e = eliminate_all(m, at, scales, 0.0);
    shared = e.shared_constants;
    std::vector<MatrixXd> rows = e.group_shared_rows;
    for (MatrixXd& r : rows)
        for (std::size_t k = 0; k < shared.size() && static_cast<Index>(k) < r.cols(); ++k)
            r.col(static_cast<Index>(k)) *= scales[shared[k]];
    return rows;
}
