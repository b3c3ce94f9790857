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
// A signal converted by a calibration from standards holds its square term too:
//
//   signal:              signal = blank + factor * c + quadratic * c^2 (c the concentration
//                        measured, in source_concentration units).
//
// Besides, of the import's later work (every part absent from older descriptions, which read
// as before): the sources of a folder of several plates, each curve's plate; the calibrations
// from standards and the measured blanks with everything their uncertainty needs (the
// coefficients' covariance, the standards' and the blank's reads); the reads the command
// line's selection left out; each curve's triage and the design's verdict.
//
// One typed reader for the import and the companions: a fault gets one line naming the file
// and the field, and what was expected (formats::InputError).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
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
    std::string plate;   // of several sources: its plate (the file's name without extension)
    std::string layout;  // of several sources: the layout file that described it, if any
};

struct SignalRecord {
    double factor = 0.0;             // signal per unit of the curve's source concentration
    double blank = 0.0;              // the signal at concentration 0: subtracted before dividing
    double quadratic = 0.0;          // a quadratic calibration's square term; 0 for a line
    std::optional<int> calibration;  // into ExperimentDescription::calibrations

    // What the detector read for the concentration measured, c (source units).
    double signal(double c) const { return blank + factor * c + quadratic * c * c; }
};

// A curve's triage (initial_rates/curve_triage.h) as the import took it.
struct TriageRecord {
    std::string verdict;  // its key: informative, initial_rate_only, no_activity, ...
    std::string text;     // for people: "initial rate only", ...
    std::string reason;
    int points = 0;
    std::optional<double> conversion;  // the share of S0 used over the points
    std::optional<double> rate_fall, curvature_t, activity_t;
    bool km_determined = false;  // by a progress fit of the curve alone
    std::optional<double> km;    // that fit's Km, in the curves' concentration unit
    int ceiling_reads = 0;
};

// A read the command line's selection left out of the curve file.
struct SelectedRead {
    int point = 0;                 // its number among the curve's points before the selection
    double time = 0.0;             // from point 0, in the description's time unit
    double value = 0.0;            // as the file would hold it (concentration unit)
    std::optional<double> signal;  // what the detector read (see Point::signal)
    std::string where, reason;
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
    std::string plate;                  // of several sources: its plate; also the label "plate"
    std::optional<int> source;          // of several sources: into `sources`
    std::optional<int> measured_blank;  // into `blanks`: the blank subtracted from its values
    std::optional<TriageRecord> triage;
    bool selected = false;                    // the folder has a selection: `selection` is written
    std::vector<SelectedRead> selection_out;  // the reads it left out of this curve

    // The curve's label in `column`; empty where it has none.
    std::string group(const std::string& column) const;
};

// A standard's well: its known concentration and what it read.
struct StandardRecord {
    std::string name, well;
    double concentration = 0.0;  // in the calibration's unit
    double signal = 0.0;         // the mean of its reads, the point the calibration fits
    std::optional<double> sd;    // of its reads
    std::vector<double> reads;
};

// A calibration from standards: signal = a + b c (+ q c^2), fitted to the standards' means.
struct CalibrationRecord {
    std::string form;          // "linear" or "quadratic"
    std::string plate;         // whose standards ("" of one source, "all plates" pooled)
    std::vector<int> sources;  // of several: the sources whose standards it fits
    double a = 0.0, b = 0.0, q = 0.0;
    std::vector<std::vector<double>> covariance;  // of (a, b) or (a, b, q)
    std::optional<double> residual_sd;
    int n = 0, dof = 0;
    std::optional<double> aicc_linear, aicc_quadratic;
    std::string note;              // why a quadratic with the lower AICc was not taken
    formats::Unit unit;            // of the concentrations
    double low = 0.0, high = 0.0;  // the standards' concentrations
    double signal_low = 0.0, signal_high = 0.0;  // the signals converted without extrapolating
    std::optional<double> read_sd;  // the standards' read-to-read sd within their wells
    double blank_subtracted = 0.0;  // taken off every read before (a --blank's mean)
    bool extrapolate = false;
    int converted_beyond = 0, left_out = 0;  // reads beyond the range: converted, left out
    std::vector<StandardRecord> standards;
};

// A measured blank (--blank): its mean was subtracted from every value of its source.
struct BlankRecord {
    std::string column, plate;
    std::optional<int> source;
    std::string unit;  // "signal", or the concentration unit the values were read in
    double mean = 0.0;
    std::optional<double> sd, standard_error;
    int n = 0;
    std::vector<double> reads;
    std::string where;  // "lines 6–46"
};

// What the command line's selection asked for.
struct SelectionRecord {
    std::string window_text;                       // as given; "" without --window
    std::optional<double> window_from, window_to;  // in the description's time unit
    std::optional<int> first;
    std::optional<double> max_signal;
    std::string exclude;  // as given; "" without
    int reads_left_out = 0;
};

struct DesignRecord {
    std::vector<std::pair<std::string, int>> counts;  // verdict key, curves
    std::vector<std::string> next;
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
    // Every source: with one, `source` alone (written as it always was).
    std::vector<SourceRecord> sources;
    std::vector<CalibrationRecord> calibrations;
    std::vector<BlankRecord> blanks;
    std::optional<SelectionRecord> selection;
    std::optional<DesignRecord> design;

    // The record of a curve file, or null: by the index of index_curves() (made by the reader),
    // else by search.
    const CurveRecord* curve(const std::string& file) const;
    void index_curves();
    // The label columns any curve has, in the order met.
    std::vector<std::string> label_columns() const;

  private:
    std::unordered_map<std::string, std::size_t> by_file_;
};

std::string experiment_text(const ExperimentDescription& description);

// `file` names the description in messages. Throws formats::InputError.
ExperimentDescription read_experiment(const std::string& text, const std::string& file);

// The CRC-32 of bytes, eight hex digits: the source's checksum.
std::string crc32_hex(const std::string& bytes);
