/*
 * Triages every curve in two parallel passes over problem.curves. The first pass takes each
 * curve's reads, dropping those at_ceiling flags against the problem's highest signal, and fits a
 * line rate to them. The pooled residual sd of those lines is then the noise that the second pass
 * gives triage_curve for each curve. The second pass moves from the reads that the first pass
 * filled, so the two passes, and the pooling between them, must keep this order.
 */
#include "import/curve_verdicts.h"

#include <cmath>

#include "initial_rates/line_rate.h"
#include "statistics/parallel.h"

namespace velkor_import {

namespace {

// A curve's reads as the triage takes them: every point but an added point 0.
struct Reads {
    std::vector<double> time, value, signal;
    int at_ceiling = 0;  // in runs at the problem's highest signal, left out
};

// Only reads with a place count, and non-finite signals are skipped. NaN seeds the maximum and is
// what comes back when no read qualifies.
double highest_signal(const Problem& problem) {
    double highest = std::nan("");
    for (const ProblemCurve& c : problem.curves)
        for (const Point& p : c.points)
            if (p.place >= 0 && std::isfinite(p.signal))
                highest = std::isnan(highest) ? p.signal : std::fmax(highest, p.signal);
    return highest;
}

Reads reads_of(const ProblemCurve& c, double ceiling) {
    std::vector<double> signal;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < c.points.size(); ++i)
        if (c.points[i].place >= 0) {
            signal.push_back(c.points[i].signal);
            index.push_back(i);
        }
    const std::vector<bool> at = at_ceiling(signal, ceiling);
    Reads r;
    for (std::size_t k = 0; k < index.size(); ++k) {
        if (at[k]) {
            ++r.at_ceiling;
            continue;
        }
        const Point& p = c.points[index[k]];
        // Times count from the curve's front point even when that point is not kept: a front point
        // at 10 s and reads at 40 and 70 s give 30 and 60.
        r.time.push_back(p.time - c.points.front().time);
        r.value.push_back(p.value);
        r.signal.push_back(p.signal);
    }
    return r;
}

// Counts the reads the selection left out with a reason that begins "at or above". The triage adds
// these to the reads in ceiling runs.
int reads_above(const ProblemCurve& c) {
    int n = 0;
    for (const SelectedOut& out : c.selection_out)
        n += out.reason.rfind("at or above", 0) == 0;
    return n;
}

}  // namespace

Verdicts curve_verdicts(const Problem& problem, int threads) {
    const int n = static_cast<int>(problem.curves.size());
    const double ceiling = highest_signal(problem);
    std::vector<Reads> reads(n);
    std::vector<InitialRate> lines(n);
    // Each k writes only reads[k] and lines[k], so the iterations share no written state.
    parallel_for(threads, n, [&](int k) {
        reads[k] = reads_of(problem.curves[k], ceiling);
        lines[k] = line_rate(reads[k].time, reads[k].value, true);
    });
    // These are pointers into lines, which is not resized after this, so they stay valid for
    // pooled_sigma.
    std::vector<const InitialRate*> made;
    made.reserve(n);
    for (const InitialRate& r : lines)
        made.push_back(&r);
    Verdicts v;
    v.noise = pooled_sigma(made);
    const TriageContext context{v.noise, ceiling};
    v.curves.resize(n);
    parallel_for(threads, n, [&](int k) {
        TriageCurve t;
        t.s0 = problem.curves[k].s0;
        t.time = std::move(reads[k].time);
        t.value = std::move(reads[k].value);
        t.signal = std::move(reads[k].signal);
        t.reads_above_ceiling = reads[k].at_ceiling + reads_above(problem.curves[k]);
        v.curves[k] = triage_curve(t, context);
    });
    v.design = design_verdict(v.curves, {}, problem.conc.name);
    return v;
}

}  // namespace velkor_import
