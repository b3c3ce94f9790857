/*
 * Writes PREFIX.tsv: the header, then one tab-separated row per curve. Text fields pass through
 * field, and numbers through number, which writes 17 significant digits and non-finite values in
 * R's form. The chosen method's columns hold NaN when its rate was not made. Each method's v0 and
 * standard error follow in the order of r.rates.
 */
#include "rates/rates_table.h"

#include <fstream>

#include "text/number_text.h"
#include "text/utf8_text.h"

namespace {

const char* const HEADER =
    "curve\tname\tgroup\ts0\tenzyme\tmethod\tv0\tstandard_error\tweight_standard_error\t"
    "substrate\twindow_from\twindow_to\tpoints\tin_fit\tverdict\tconversion\tline_v0\t"
    "line_standard_error\tlog_v0\tlog_standard_error\tspline_v0\tspline_standard_error\n";

std::string number(double v) {
    return number_text(v, "%.17g", NonFinite::R);
}

// A tab or a line break would shift the columns.
std::string field(const std::string& text) {
    // Cleans the text to valid UTF-8 first, then blanks the characters that would break the
    // columns.
    std::string out = clean_utf8(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

bool write_rates_table(const RatesReport& report, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << HEADER;
    const RatesAnalysis& a = report.analysis;
    const int m = static_cast<int>(a.choices.method);
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < report.curves.size(); ++i) {
        const RateCurve& c = report.curves[i];
        const CurveRates& r = a.curves[i];
        const InitialRate& chosen = r.rates[m];
        // Window ends are kept from the first point; origin moves them back to the file's times,
        // and it is 0 for an empty curve.
        const double origin = c.time.empty() ? 0.0 : c.time.front();
        const bool made = chosen.made;
        out << field(c.file) << '\t' << field(c.name) << '\t' << field(c.group) << '\t'
            << number(c.s0) << '\t' << number(c.enzyme ? *c.enzyme : NaN) << '\t'
            << method_name(a.choices.method) << '\t' << number(made ? chosen.v0 : NaN) << '\t'
            << number(made ? chosen.standard_error : NaN) << '\t'
            << number(made ? r.weight_error[m] : NaN) << '\t' << number(r.substrate[m]) << '\t'
            << number(made ? origin + chosen.from : NaN) << '\t'
            << number(made ? origin + chosen.to : NaN) << '\t' << chosen.points << '\t'
            << (r.in_fit ? 1 : 0) << '\t' << verdict_key(r.triage.verdict) << '\t'
            << number(r.triage.conversion);
        // r.rates is walked in order, which has to match the header's line, log and spline
        // columns.
        for (const InitialRate& rate : r.rates)
            out << '\t' << number(rate.made ? rate.v0 : NaN) << '\t'
                << number(rate.made ? rate.standard_error : NaN);
        out << '\n';
    }
    out.close();
    // Closing first means a failure while flushing shows up in fail().
    return !out.fail();
}
