#include "import/experiment_record.h"

#include <cmath>

namespace velkor_import {

namespace {

std::optional<double> finite(double x) {
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

CurveRecord curve_record(const ProblemCurve& c) {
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
    if (c.signal_factor) r.signal = SignalRecord{*c.signal_factor, c.blank};
    r.s0 = c.s0;
    r.s0_from = c.s0_from;
    r.first_sample = c.first_sample;
    r.enzyme = c.enzyme;
    r.groups = c.labels;
    r.amounts = c.amounts;
    r.points = static_cast<int>(c.points.size());
    r.left_out = c.left_out;
    return r;
}

}  // namespace

ExperimentDescription experiment_record(const formats::Dataset& set, const Problem& problem,
                                        const FreeFit& fit, const std::string& bytes) {
    ExperimentDescription d;
    d.source.file = set.source;
    d.source.kind = set.kind;
    d.source.format = set.format;
    d.source.species_id = set.species_id;
    d.source.bytes = static_cast<long long>(bytes.size());
    d.source.crc32 = crc32_hex(bytes);
    d.concentration = problem.conc;
    d.time = problem.time;
    for (const ProblemCurve& c : problem.curves) {
        d.curves.push_back(curve_record(c));
        if (c.enzyme) d.enzyme = problem.conc;
    }
    d.curves_left_out = problem.curves_left_out;
    d.estimate = {fit.method, fit.km, fit.vmax, finite(fit.km_se), finite(fit.vmax_se)};
    return d;
}

}  // namespace velkor_import
