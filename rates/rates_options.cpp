/*
 * Reads velkor-rates' command line into RatesOptions. read_rates_options declares every flag and
 * value option on a StrictCommandLine, parses the arguments, copies the plain values, and then
 * lets check validate and convert the rest. The first failure becomes o.error, and the fields set
 * up to that point stay as they were. print_rates_usage writes the help text.
 */
#include "rates/rates_options.h"

#include "options/strict_command_line.h"

namespace {

// Compares name with each method's own name, so the accepted words are exactly those method_name
// gives. On no match, method is left untouched and false is returned.
bool method_of(const std::string& name, RateMethod& method) {
    for (RateMethod m : {RateMethod::LINE, RateMethod::LOG, RateMethod::SPLINE})
        if (name == method_name(m)) {
            method = m;
            return true;
        }
    return false;
}

// The same matching as method_of, over the three weightings.
bool weighting_of(const std::string& name, Weighting& weighting) {
    for (Weighting w : {Weighting::POOLED, Weighting::OWN, Weighting::NONE})
        if (name == weighting_name(w)) {
            weighting = w;
            return true;
        }
    return false;
}

// The checks of the values, in order; the first that fails is the error.
std::string check(const StrictCommandLine& line, RatesOptions& o) {
    // given() separates an option that was passed with an empty value from an option that was left
    // out; only the first case is an error.
    if (line.given("file") && o.parameter_file.empty())
        return "option --file needs a file name, not an empty word";
    // prefix starts as "rates", so it can be empty only when -o is given an empty word.
    if (o.prefix.empty()) return "option --output needs a prefix, not an empty word";
    if (line.given("by") && o.by.empty())
        return "option --by needs a label column of the experiment (variant, say)";
    std::string error;
    // A window or first value is stored only after it parses, so on error the optional stays
    // empty.
    if (line.given("window")) {
        TimeWindow w{};
        if (!parse_window(line.value_of("window"), w, error)) return error;
        o.window = w;
    }
    if (line.given("first")) {
        int n = 0;
        if (!parse_first(line.value_of("first"), n, error)) return error;
        o.first = n;
    }
    // Checked only after both have parsed, so a malformed value is reported before the two options
    // clash.
    if (o.window && o.first) return "options --window and --first both choose the window: give one";
    if (line.given("exclude") && !parse_exclusions(line.value_of("exclude"), o.exclusions, error))
        return error;
    if (line.given("max-signal")) {
        double x = 0.0;
        if (!parse_signal_ceiling(line.value_of("max-signal"), x, error)) return error;
        o.max_signal = x;
    }
    // An unknown word leaves o.choices.method at its default but returns the error.
    if (line.given("method") && !method_of(line.value_of("method"), o.choices.method))
        return "option --method takes line, log or spline, not '" + line.value_of("method") + "'";
    if (line.given("weights") && !weighting_of(line.value_of("weights"), o.choices.weighting))
        return "option --weights takes pooled, own or none, not '" + line.value_of("weights") + "'";
    // The window is chosen automatically only when neither --window nor --first fixed it.
    o.choices.automatic = !o.window && !o.first;
    return "";
}

}  // namespace

RatesOptions read_rates_options(int argc, char** argv) {
    StrictCommandLine line;
    line.flag("help", 'h');
    line.flag("version");
    line.value("file", 'f');
    line.value("output", 'o');
    line.value("time-unit");
    line.value("conc-unit");
    line.value("by");
    line.value("window");
    line.value("first");
    line.value("exclude");
    line.value("max-signal");
    line.value("method");
    line.value("weights");
    line.flag("all-panels");
    line.flag("calibration-exact");
    RatesOptions o;
    // A parse failure returns at once: o keeps its defaults, and parse has put the reason in
    // o.error.
    if (!line.parse(argc, argv, o.error)) return o;
    o.help = line.given("help");
    o.version = line.given("version");
    o.all_panels = line.given("all-panels");
    o.calibration_exact = line.given("calibration-exact");
    o.parameter_file = line.value_of("file");
    // The default argument keeps "rates" when -o is absent.
    o.prefix = line.value_of("output", o.prefix);
    o.time_unit = line.value_of("time-unit");
    o.conc_unit = line.value_of("conc-unit");
    o.by = line.value_of("by");
    // check returns "" when every value passed, so error stays empty exactly then.
    o.error = check(line, o);
    return o;
}

void print_rates_usage(const char* program, std::ostream& out) {
    out << "Usage: " << program << " -f PARAMETER_FILE [-o PREFIX] [options]" << std::endl;
    const char* const lines[] = {
        "",
        "Takes each curve's initial rate v0 by three methods (a straight line on a window, the",
        "logarithmic approximation of Lu and Fei, the steepest slope of a smoothing spline),",
        "fits Michaelis-Menten, substrate inhibition and Hill to v0 against S, ranks them by",
        "AICc, and says of each curve and of the design what the data can determine.",
        "",
        "  -f, --file FILE      the parameter file, as for the fit program",
        "  -o, --output PREFIX  the files' names: PREFIX.json, .tsv, .gp, .svg, .png,",
        "                       PREFIX.curves.gp, .svg, .png (rates)",
        "  --time-unit U        the times' unit (default: the import's, or none)",
        "  --conc-unit U        the concentrations' unit (likewise)",
        "  --by COLUMN          the constants per value of this label column (variant)",
        "  --method M           the rates the secondary fit takes: line (default), log, spline",
        "  --weights W          the rates' weights: pooled (default) noise, own, none",
        "  --window T0,T1       the points from T0 to T1 only (the curve files' times)",
        "  --first N            the first N points only",
        "  --exclude C:P        leave out points P (3,5-7) of curve C; curves separated by ';'",
        "  --max-signal X       leave out reads at or above X, the detector's ceiling",
        "  --all-panels         a panel per curve in PREFIX.curves.* however many (slower)",
        "  --calibration-exact  take the calibration from standards and the measured blank as",
        "                       exact: the intervals leave out their uncertainty",
        "  -h, --help           this text",
        "  --version            the version and the commit it was built from",
        "",
        "Exit status: 0 rates taken, 1 an output could not be written, 2 bad command line,",
        "unreadable input or no curve to take a rate of. Manual: docs/10-initial-rates.md.",
    };
    // Each line is flushed as it is written, since std::endl flushes.
    for (const char* text : lines)
        out << text << std::endl;
}
