/*
 * Reads and checks the report's command line. read_report_options declares every option on a
 * StrictCommandLine, parses argv, copies each flag and value into a ReportOptions, then runs one
 * chain of checks that leaves at most one message in its error. experiment_options_given names the
 * options that clash with --free-only, and known_picture tests --picture against a fixed list.
 * print_report_usage writes the help text and splices the point options' own usage lines in at a
 * marker.
 */
#include "report/report_options.h"

#include <ostream>
#include <string>
#include <vector>

#include "experiment/curves_model.h"
#include "options/strict_command_line.h"

namespace {
// The styles --picture accepts; the first, auto, is also the default in ReportOptions, so an
// absent --picture always passes known_picture.
const char* const PICTURES[] = {"auto", "overlay", "panels", "normalised"};

// An exact, case-sensitive match: an empty or misspelt name matches none and becomes the --picture
// error.
bool known_picture(const std::string& name) {
    for (const char* p : PICTURES)
        if (name == p) return true;
    return false;
}
// The options of the experiment's fit and of the full report's outputs that were given,
// "--fit-s0 and --by"; empty where none was.
std::string experiment_options_given(const StrictCommandLine& line) {
    std::vector<std::string> given;
    // The options of the experiment's fit and of the full report's outputs, in the order they are
    // named in the message.
    for (const char* name : {"fit-s0", "baseline", "dead-time", "fit-factor", "by", "enzymeml",
                             "picture", "mechanism", "pictures"})
        if (line.given(name)) given.push_back(std::string("--") + name);
    std::string text;
    for (std::size_t k = 0; k < given.size(); ++k)
        text += (k == 0 ? "" : k + 1 == given.size() ? " and " : ", ") + given[k];
    return text;
}

}  // namespace

ReportOptions read_report_options(int argc, char** argv) {
    StrictCommandLine line;
    line.flag("help", 'h');
    line.flag("version");
    line.flag("law");
    line.flag("free-only");
    line.value("file", 'f');
    line.value("output", 'o');
    line.value("time-unit");
    line.value("conc-unit");
    line.value("picture");
    line.value("enzymeml");
    line.flag("fit-s0");
    line.flag("baseline");
    line.flag("dead-time");
    line.flag("fit-factor");
    line.flag("calibration-exact");
    line.value("by");
    line.value("mechanism");
    line.flag("pictures");
    add_point_options(line);
    ReportOptions options;
    // On a parse failure the options go back with their defaults and only the error filled; no
    // field is read from the line.
    if (!line.parse(argc, argv, options.error)) return options;
    options.help = line.given("help");
    options.version = line.given("version");
    options.law = line.given("law");
    options.free_only = line.given("free-only");
    options.parameter_file = line.value_of("file");
    // The default prefix is passed as the fallback for an absent --output; an output given as an
    // empty word is caught among the checks below.
    options.prefix = line.value_of("output", options.prefix);
    options.time_unit = line.value_of("time-unit");
    options.conc_unit = line.value_of("conc-unit");
    options.picture = line.value_of("picture", options.picture);
    options.enzymeml = line.value_of("enzymeml");
    options.fit_s0 = line.given("fit-s0");
    options.baseline = line.given("baseline");
    options.dead_time = line.given("dead-time");
    options.fit_factor = line.given("fit-factor");
    options.calibration_exact = line.given("calibration-exact");
    options.by = line.value_of("by");
    options.mechanism = line.value_of("mechanism");
    options.pictures = line.given("pictures");
    // A screen writes its tables as it goes, and the whole report's files not at all.
    const bool screen = options.by == EACH_WELL;
    // value_of gives an empty string whether a value option is absent or given empty, so
    // line.given tells the two apart. Only the first failing check sets the error: empty values
    // first, then options that clash, then the picture name, and the point options last. A missing
    // -f is not an error here, so --help, --version and --law still work without a parameter file.
    if (line.given("mechanism") && options.mechanism.empty())
        options.error = "option --mechanism needs a mechanism file, or a shipped one's name";
    else if (line.given("by") && options.by.empty())
        options.error = "option --by needs a label column of the experiment (variant, say)";
    else if (line.given("enzymeml") && options.enzymeml.empty())
        options.error = "option --enzymeml needs the EnzymeML document's name";
    else if (line.given("file") && options.parameter_file.empty())
        options.error = "option --file needs a file name, not an empty word";
    else if (options.prefix.empty())
        options.error = "option --output needs a prefix, not an empty word";
    else if (options.free_only && !experiment_options_given(line).empty())
        options.error = "option --free-only fits the law's constants on the curves as written: " +
                        experiment_options_given(line) + " belong to the full report";
    else if (options.pictures && !screen)
        options.error = "option --pictures belongs to --by well: the other reports always draw";
    else if (screen && (line.given("enzymeml") || line.given("picture")))
        options.error =
            "option --by well writes a screen's tables, not the whole report's "
            "files: --enzymeml and --picture belong to the other reports";
    else if (!known_picture(options.picture))
        options.error = "option --picture takes auto, overlay, panels or normalised, not '" +
                        options.picture + "'";
    else
        options.error = read_point_options(line, options.points);
    return options;
}

void print_report_usage(const char* program, std::ostream& out) {
    out << "Usage: " << program << " -f PARAMETER_FILE [-o PREFIX] [options]" << std::endl;
    const char* const lines[] = {
        "",
        "Fits the problem exactly as the fit program does, without touching out.dat, and",
        "reports what the fit program does not say: the uncertainty of the fitted constant,",
        "a fit of every constant on exact curves, the residuals' pattern, a picture, and the",
        "traps of the input files.",
        "",
        "  -f, --file FILE     the parameter file, as for the fit program",
        "  -o, --output PREFIX the files' names: PREFIX.json, .tsv, .gp, .svg, .png (report)",
        "  --time-unit U       the times' unit on the axes (default: the import's, or none)",
        "  --conc-unit U       the concentrations' unit on the axes (likewise)",
        "  --picture P         auto (default), overlay, panels or normalised",
        "  --enzymeml SOURCE   also write PREFIX.enzymeml.json: the fit in the imported document",
        "  --fit-s0            fit each curve's S0 too, from its nominal value",
        "  --baseline          fit each curve's offset of the signal too",
        "  --dead-time         fit one shared time from the start to the first read too",
        "  --fit-factor        fit the signal's factor per concentration, shared, too",
        "  --calibration-exact take the calibration from standards and the measured blank as",
        "                      exact: the intervals leave out their uncertainty",
        "  --by COLUMN         the law's constants per value of this label column (variant)",
        "  --by well           a screen: each well fitted on its own, written as it goes to",
        "                      PREFIX.groups.tsv and PREFIX.groups.jsonl",
        "  --pictures          with --by well: the summary picture PREFIX.summary.svg, .png",
        "  --mechanism M       the experiment's fit by mechanism M: a file, or a shipped one's",
        "                      name (competitive, full_scheme, ...); docs/09-mechanisms.md",
        "  --free-only         fit every constant and write PREFIX.json only: no picture",
        "@POINTS@",
        "  --law               print the rate law and its constants as JSON, and stop",
        "  -h, --help          this text",
        "  --version           the version and the commit it was built from",
        "",
        "Exit status: 0 reported, 1 an output could not be written, 2 bad command line or",
        "nothing to fit. Manual: docs/03-report.md.",
    };
    for (const char* line : lines) {
        // Every line but the marker is written as it stands; the marker is replaced by each line
        // of point_options_usage, so the point options' help comes from the same code that reads
        // them.
        if (std::string(line) != "@POINTS@") {
            out << line << std::endl;
            continue;
        }
        for (const std::string& points : point_options_usage())
            out << points << std::endl;
    }
}
