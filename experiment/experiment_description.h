// The experiment as it was run, as velkor-import writes it beside the parameter file
// (experiment.json, version 1): what each curve file holds and how it was made from the source,
// so that the companions fit what was measured and can write the fit back.
//
// Per curve, besides the source's names and units: what was measured (the substrate, or a
// product with its stoichiometry), the signal (a concentration, or a signal read with a
// factor per concentration and a blank), the nominal S0 and where it came from, the first
// sample, the enzyme's concentration, the group labels (variant, condition, replicate) and
// the amounts of other substances named with a number (an inhibitor's concentration).
//
// A curve file holds concentrations of the substrate in `concentration` units at times in
// `time` units, from point 0 (velkor reads it so). What was measured is, in the source,
//
//   t_source = t time.seconds / source_time.seconds + time_shift,
//   substrate measured:  c_source = c concentration / source_concentration
//   product measured:    P = n (S0 - c), in the same units; the curve file holds S0 - P / n,
//   signal:              signal = blank + factor * (the concentration measured).
//
// One typed reader for the import and the companions: a fault gets one line naming the file
// and the field, and what was expected (formats::InputError).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/dataset.h"
#include "formats/units.h"

constexpr int EXPERIMENT_VERSION = 1;
constexpr const char* EXPERIMENT_FILE = "experiment.json";

struct SourceRecord {
    std::string file;        // as named on the import's command line
    std::string kind;        // "enzymeml", "table", ...
    std::string format;      // the layout recognised, for people
    std::string species_id;  // EnzymeML: the substrate
    // Of the source's bytes, so that --enzymeml writes back into this document and no other:
    // their number and their CRC-32 (Boost.CRC), in hex.
    long long bytes = 0;
    std::string crc32;
};

struct SignalRecord {
    double factor = 0.0;  // signal per unit of the curve's concentration
    double blank = 0.0;   // subtracted before dividing
};

struct CurveRecord {
    std::string file;  // the curve file
    std::string name, measurement_id, species_id, column, well;
    formats::Unit source_concentration, source_time;
    double time_shift = 0.0;     // in the source's time unit
    bool point_0_added = false;  // point 0 is (0, S0), not a sample
    formats::Measured measured = formats::Measured::SUBSTRATE;
    double stoichiometry = 1.0;
    std::string product_species;
    std::optional<SignalRecord> signal;
    double s0 = 0.0;  // the nominal S0 in the file's units
    std::string s0_from;
    std::optional<double> first_sample;  // the first measured value, in the file's units
    std::optional<double> enzyme;        // in the description's enzyme unit
    std::vector<std::pair<std::string, std::string>> groups;  // label column, value
    // Amounts the source names besides S0 (an inhibitor's "Acarbose 0 mg/ml"), as numbers;
    // each is among the groups too, as "NAME (UNIT)". Absent in older descriptions.
    std::vector<formats::NamedAmount> amounts;
    int points = 0;
    std::vector<formats::LeftOut> left_out;

    // The curve's label in `column`; empty where it has none.
    std::string group(const std::string& column) const;
};

struct EstimateRecord {
    std::string method;
    double km = 0.0, vmax = 0.0;
    std::optional<double> km_standard_error, vmax_standard_error;
};

struct ExperimentDescription {
    int version = EXPERIMENT_VERSION;
    std::string written_by = "velkor-import";
    SourceRecord source;
    formats::Unit concentration, time;
    formats::Unit enzyme;  // of the curves' enzyme concentrations; unknown where none is given
    std::vector<CurveRecord> curves;  // in the order of the plot lines
    std::vector<std::string> curves_left_out;
    EstimateRecord estimate;

    // The record of a curve file, or null.
    const CurveRecord* curve(const std::string& file) const;
    // The label columns any curve has, in the order met.
    std::vector<std::string> label_columns() const;
};

std::string experiment_text(const ExperimentDescription& description);

// `file` names the description in messages. Throws formats::InputError.
ExperimentDescription read_experiment(const std::string& text, const std::string& file);

// The CRC-32 of bytes, eight hex digits: the source's checksum.
std::string crc32_hex(const std::string& bytes);
