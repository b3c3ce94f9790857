// What a lab-file reader hands on: every curve as read, in the units of the file, with every
// point it could not read and why. Choosing S0, the time origin and the output units is the
// importer's work, so a reader never drops or moves a point silently.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/units.h"

namespace formats {

// Bad input: the message names the file, the line or field, and what was expected.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A plate holds 400,000 points: a point names its place by number, its curve says of what.
struct SourcePoint {
    double time;   // in the curve's time unit, as written
    double value;  // in the curve's concentration unit
    int place;     // the line of a table, the sample of a course
};

// "line 12", "sample 3"; "added" for a place below 0 (a point the importer adds).
inline std::string place_text(const std::string& places, int place) {
    return place < 0 ? "added" : places + " " + std::to_string(place);
}

struct LeftOut {
    std::string where;
    std::string reason;
};

// An amount a header or a layout names besides S0 ("Acarbose 0 mg/ml"): a numeric label.
struct NamedAmount {
    std::string name;  // as written ("Acarbose"); "amount" when no word names it
    double value = 0.0;
    std::string unit;  // as written ("mg/ml")
};

// What a curve's values are a measure of. A product's concentration is n (S0 - S), n its
// stoichiometry; a signal is blank + factor x concentration.
enum class Measured { SUBSTRATE, PRODUCT };

struct SourceCurve {
    std::string name;            // measurement name or column header
    std::string measurement_id;  // EnzymeML only
    std::string species_id;      // EnzymeML only
    std::string column;          // tables only
    std::string places;          // "line" or "sample": what SourcePoint::place counts
    Unit conc;                   // unit of the values and of nominal_s0
    Unit time;                   // unit of the times
    std::optional<double> nominal_s0;
    std::string nominal_from;  // "prepared", "header '2.5 uM'", "--s0"
    std::vector<SourcePoint> points;
    std::vector<LeftOut> left_out;

    // What was measured (the reader fills what its source says; the layout file may say it
    // for tables). A value read as a signal is already a concentration here when the reader
    // was given the factor: `signal_factor` and `blank` then say how it was converted.
    Measured measured = Measured::SUBSTRATE;
    double stoichiometry = 1.0;           // product formed per substrate consumed
    std::string product_species;          // EnzymeML: the product's species id
    std::optional<double> signal_factor;  // signal per unit of `conc`, when values were signals
    double blank = 0.0;                   // subtracted from the signal before dividing
    // A calibration's square term: signal = blank + factor c + quadratic c^2 (0 for a line).
    double quadratic = 0.0;
    std::optional<int> calibration;  // the calibration that converted it (Dataset::standards)
    std::optional<double> enzyme;    // the enzyme's concentration, in `enzyme_unit`
    Unit enzyme_unit;
    std::string well;                                         // "A1", when the source names one
    std::vector<std::pair<std::string, std::string>> labels;  // group labels: column, value
    std::vector<NamedAmount> amounts;  // also among the labels, as "NAME (UNIT)": value
    // Said under the curve ("row 27: 1044 after 1.041 ..."), the values read as they are.
    std::vector<std::string> warnings;
    // A fault of this curve alone ("no concentration unit", "'abc' is not a number"): raised
    // only when the curve is chosen (formats::select_curves), so that wells the layout or
    // --wells leave out are never checked.
    std::string fault;
    // Which source of several it came from (its plate), set by the import.
    std::string plate;
    int source = 0;
};

// A well of known concentration (a layout's `standard (UNIT)` column): its reads calibrate the
// signal of the other wells. Read as the curves are, as signals (less a --blank's mean).
struct StandardWell {
    std::string name, well;
    double concentration = 0.0;  // in `unit`
    Unit unit;
    std::string places;  // what SourcePoint::place counts
    std::vector<SourcePoint> reads;
    std::string fault;  // the column's own fault: no reads to calibrate with
    std::string plate;
    int source = 0;
};

// The reads of a measured blank (--blank): their mean is subtracted from every value of the
// source, and their scatter is what that mean is worth.
struct BlankReads {
    std::string column;  // as named in the source
    std::string places;  // what `where` counts
    std::vector<double> values;
    std::vector<int> where;
    double mean = 0.0;
};

struct Dataset {
    std::string source;  // the file as named on the command line
    std::string kind;    // "enzymeml" or "table"
    std::string species_id;
    std::vector<SourceCurve> curves;
    std::vector<std::string> notes;  // what the reader decided: encoding, layout, columns
    // Curves read but not handed on ("'A4': an empty well (no value in any row)"), and every
    // column a table names, curve or not (a layout may name the blank's).
    std::vector<std::string> curves_left_out;
    std::vector<std::string> columns;
    std::string format;  // the layout recognised, for people: "EnzymeML v2 document", ...
    // Parts of the source not read, as ranges of its lines: {"lines 27–28", "the reduced data
    // of plate 'Kinetics' (a value per well)"}.
    std::vector<LeftOut> regions_left_out;
    std::vector<StandardWell> standards;  // the layout's standards, not curves
    std::optional<BlankReads> blank;      // --blank
};

}  // namespace formats
