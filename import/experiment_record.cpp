/*
 * Copies an import's result into an ExperimentDescription. It makes one record per source, one per
 * curve (with its triage where a verdict exists), one per calibration and one per measured blank,
 * and adds the read selection, the free fit and the design's verdict counts. Every double that may
 * be NaN or infinite passes through finite(), so it is written as an empty optional rather than as
 * a number. Plate and source fields are filled only when there are several sources. index_curves
 * runs last, once every curve record is in.
 */
#include "import/experiment_record.h"

#include <cmath>

#include "formats/place_ranges.h"

namespace velkor_import {

namespace {

// NaN and both infinities give nullopt; every finite value, zero included, is kept.
std::optional<double> finite(double x) {
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

TriageRecord triage_record(const CurveTriage& t) {
    TriageRecord r;
    r.verdict = verdict_key(t.verdict);
    r.text = verdict_text(t.verdict);
    r.reason = t.reason;
    r.points = t.points;
    r.conversion = finite(t.conversion);
    r.rate_fall = finite(t.rate_fall);
    r.curvature_t = finite(t.curvature_t);
    r.activity_t = finite(t.activity_t);
    r.km_determined = t.progress.determined;
    // Km is recorded only when the progress fit was made; otherwise the field stays empty even
    // when determined is set.
    if (t.progress.made) r.km = finite(t.progress.km);
    r.ceiling_reads = t.ceiling_reads;
    return r;
}

CurveRecord curve_record(const ProblemCurve& c, bool several, bool selected) {
    CurveRecord r;
    r.file = c.file;
    r.name = c.label;
    r.measurement_id = c.measurement_id;
    r.species_id = c.species_id;
    r.column = c.column;
    r.well = c.well;
    r.source_concentration = c.source_conc;
    r.source_time = c.source_time;
    r.time_shift = c.time_shift;
    r.point_0_added = c.added_point_0;
    r.measured = c.measured;
    r.stoichiometry = c.stoichiometry;
    r.product_species = c.product_species;
    // A signal record exists only for curves read as signals, that is, those with a signal_factor;
    // concentration curves get none.
    if (c.signal_factor) {
        r.signal = SignalRecord{};
        r.signal->factor = *c.signal_factor;
        r.signal->blank = c.blank;
        r.signal->quadratic = c.quadratic;
        r.signal->calibration = c.calibration;
    }
    r.s0 = c.s0;
    r.s0_from = c.s0_from;
    r.first_sample = c.first_sample;
    r.enzyme = c.enzyme;
    r.groups = c.labels;
    r.amounts = c.amounts;
    r.points = static_cast<int>(c.points.size());
    r.left_out = c.left_out;
    // With one source, plate and source stay at their defaults, so the curve records look the same
    // as those of a one-source import.
    if (several) {
        r.plate = c.plate;
        r.source = c.source;
    }
    r.measured_blank = c.measured_blank;
    r.selected = selected;
    // Each read the selection left out keeps its point index, time, value, signal (empty when not
    // finite), its place as text and the reason.
    for (const SelectedOut& out : c.selection_out)
        r.selection_out.push_back({out.point, out.read.time, out.read.value,
                                   finite(out.read.signal),
                                   formats::place_text(c.places, out.read.place), out.reason});
    return r;
}

CalibrationRecord calibration_record(const Calibration& c) {
    CalibrationRecord r;
    r.form = c.quadratic ? "quadratic" : "linear";
    r.plate = c.plate;
    r.sources = c.sources;
    r.a = c.a;
    r.b = c.b;
    r.q = c.q;
    r.covariance = c.covariance;
    r.residual_sd = finite(c.residual_sd);
    r.n = c.n;
    r.dof = c.dof;
    r.aicc_linear = finite(c.aicc_linear);
    r.aicc_quadratic = finite(c.aicc_quadratic);
    r.note = c.why_linear;
    r.unit = c.unit;
    r.low = c.low;
    r.high = c.high;
    r.signal_low = c.signal_low;
    r.signal_high = c.signal_high;
    r.read_sd = finite(c.read_sd);
    r.blank_subtracted = c.blank_subtracted;
    r.extrapolate = c.extrapolate;
    r.converted_beyond = c.converted_beyond;
    r.left_out = c.left_out;
    for (const StandardMean& m : c.standards)
        r.standards.push_back({m.name, m.well, m.concentration, m.signal, finite(m.sd), m.reads});
    return r;
}

// The source number is written only with several sources. Each place index of the blank's reads is
// turned into text and then joined by places_text.
BlankRecord blank_record(const MeasuredBlank& b, bool several) {
    BlankRecord r;
    r.column = b.reads.column;
    r.plate = b.plate;
    if (several) r.source = b.source;
    r.unit = b.unit;
    r.mean = b.reads.mean;
    r.sd = finite(b.sd);
    r.standard_error = finite(b.standard_error);
    r.n = static_cast<int>(b.reads.values.size());
    r.reads = b.reads.values;
    std::vector<std::string> where;
    for (int place : b.reads.where)
        where.push_back(formats::place_text(b.reads.places, place));
    r.where = formats::places_text(where);
    return r;
}

SelectionRecord selection_record(const ReadSelection& s, const Problem& problem) {
    SelectionRecord r;
    r.window_text = s.window_text;
    if (s.window) {
        // The bounds are divided by problem.time.factor: with a factor of 60, a bound held as 300
        // is written as 5.
        r.window_from = s.window->from / problem.time.factor;
        r.window_to = s.window->to / problem.time.factor;
    }
    r.first = s.first;
    r.max_signal = s.max_signal;
    r.exclude = s.exclude_text;
    // This sums every curve's selection_out, whatever the reason, so it counts reads left out by
    // window, first, exclusions and max-signal together.
    for (const ProblemCurve& c : problem.curves)
        r.reads_left_out += static_cast<int>(c.selection_out.size());
    return r;
}

SourceRecord source_record(const SourceSummary& s) {
    SourceRecord r;
    r.file = s.file;
    r.kind = s.kind;
    r.format = s.format;
    r.species_id = s.species_id;
    r.bytes = s.bytes;
    r.crc32 = s.crc32;
    r.plate = s.plate;
    r.layout = s.layout;
    return r;
}

}  // namespace

// several holds when more than one source was read; selected holds when any selection option was
// given. The selection record and each curve's selected flag both follow this.
ExperimentDescription experiment_record(const ImportResult& result, const ImportOptions& options) {
    const Problem& problem = result.problem;
    const bool several = result.sources.size() > 1;
    const bool selected = options.build.selection.any();
    ExperimentDescription d;
    for (const SourceSummary& s : result.sources)
        d.sources.push_back(source_record(s));
    // Takes the first source, so result.sources must hold at least one.
    d.source = d.sources.front();
    // One source is described as it always was.
    if (!several) d.source.plate.clear(), d.source.layout.clear();
    d.concentration = problem.conc;
    d.time = problem.time;
    for (std::size_t k = 0; k < problem.curves.size(); ++k) {
        const ProblemCurve& c = problem.curves[k];
        d.curves.push_back(curve_record(c, several, selected));
        // Curves past the end of the verdicts get no triage record.
        if (k < result.verdicts.curves.size())
            d.curves.back().triage = triage_record(result.verdicts.curves[k]);
        // The description's enzyme takes the problem's concentration as soon as any curve has an
        // enzyme.
        if (c.enzyme) d.enzyme = problem.conc;
    }
    d.curves_left_out = problem.curves_left_out;
    const FreeFit& fit = result.fit;
    // The standard errors become empty when they are not finite; Km and Vmax are copied as they
    // are.
    d.estimate = {fit.method, fit.km, fit.vmax, finite(fit.km_se), finite(fit.vmax_se)};
    for (const Calibration& c : result.calibrations)
        d.calibrations.push_back(calibration_record(c));
    for (const MeasuredBlank& b : result.blanks)
        d.blanks.push_back(blank_record(b, several));
    if (selected) d.selection = selection_record(options.build.selection, problem);
    DesignRecord design;
    // Pairs each verdict's key with its count, in Verdict order from 0 to VERDICTS - 1.
    for (int v = 0; v < VERDICTS; ++v)
        design.counts.emplace_back(verdict_key(static_cast<Verdict>(v)),
                                   result.verdicts.design.counts[v]);
    design.next = result.verdicts.design.next;
    d.design = design;
    d.index_curves();
    return d;
}

}  // namespace velkor_import
