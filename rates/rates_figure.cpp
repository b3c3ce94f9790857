/*
 * Writes two gnuplot scripts that carry their own data: one plots each group's initial rates
 * against the substrate with each fitted secondary law, and the other plots each curve's points
 * with the line fitted over its rate window. Each script first emits every panel's data as inline
 * EOD blocks. Then a loop over the svg and png formats sets the terminal and the output from
 * output_prefix, and lays the panels out in a multiplot grid sized by grid_of. The block writers
 * return a Drawn count of what each block holds, and the panel writers use it to leave out plot
 * items that would have nothing to draw.
 */
#include "rates/rates_figure.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "outputs/gnuplot_text.h"
#include "text/number_text.h"

namespace {

const char* const FONT = "Sans,11";
constexpr int LAW_ROWS = 200;  // rows of each fitted law
constexpr double S_MARGIN = 1.05;
// Pixels of a panel of the grids.
constexpr int SINGLE_WIDTH = 900, SINGLE_HEIGHT = 640;
constexpr int CELL_WIDTH = 300, CELL_HEIGHT = 230;
constexpr int SMALL_CELL_WIDTH = 170, SMALL_CELL_HEIGHT = 130;  // beyond SMALL_FROM panels
constexpr std::size_t SMALL_FROM = 48;
constexpr int TITLE_HEIGHT = 50;
constexpr double COLUMNS_PER_ROW = 1.3;  // a little wider than square, as a page is
const char* const DASH[] = {"1", "2", "3"};
const char* const COLOUR[] = {"#0072B2", "#D55E00", "#009E73"};

std::string num(double v) {
    return number_text(v, "%.10g", NonFinite::R);
}

void opening(std::ostream& out, const std::string& what, const std::string& prefix, int width,
             int height) {
    // output_prefix is set only where it is not already defined, so a value defined before this
    // script runs takes precedence over the written prefix.
    out << "# " << what
        << "\n# Written by velkor-rates with its data inline: run it where velkor-rates ran,\n"
           "#   gnuplot <this file>\n"
           "reset\nset encoding utf8\n"
           "if (!exists(\"output_prefix\")) output_prefix = "
        << gnuplot_string(prefix) << "\nformats = 'svg png'\nwidth = " << width
        << "\nheight = " << height << "\ntext_font = " << gnuplot_string(FONT) << "\n\n";
}

void terminal_loop(std::ostream& out, const std::string& title) {
    // Each format makes one pass over all the panels. The png falls back to the plain png terminal
    // where pngcairo is not among GPVAL_TERMINALS. rows and columns are script variables written
    // before this loop.
    out << "do for [format in formats] {\n"
           "    if (format eq 'svg') {\n"
           "        set terminal svg size width, height dynamic font text_font noenhanced \\\n"
           "            background rgb 'white'\n"
           "    }\n"
           "    if (format eq 'png') {\n"
           "        if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
           "            set terminal pngcairo size width, height font text_font noenhanced \\\n"
           "                background rgb 'white'\n"
           "        } else {\n"
           "            set terminal png size width, height noenhanced\n"
           "        }\n"
           "    }\n"
           "    set output output_prefix . '.' . format\n"
           "    set multiplot layout rows, columns title "
        << gnuplot_string(shown(title)) << " font ',13'\n";
}

void closing(std::ostream& out) {
    // Ends the multiplot and the output, which completes that format's file, then closes the
    // format loop's brace.
    out << "    unset multiplot\n    set output\n}\n";
}

struct Grid {
    std::size_t columns = 1, rows = 1;
    int width = SINGLE_WIDTH, height = SINGLE_HEIGHT;
};

// Example: 10 panels give ceil(sqrt(13)) = 4 columns and (10+3)/4 = 3 rows, so 1200 by 3*230+50 =
// 740 pixels. One panel or none keeps the single 900 by 640 size.
Grid grid_of(std::size_t panels) {
    Grid g;
    if (panels <= 1) return g;
    const bool small = panels > SMALL_FROM;
    g.columns = static_cast<std::size_t>(std::ceil(std::sqrt(COLUMNS_PER_ROW * panels)));
    g.rows = (panels + g.columns - 1) / g.columns;
    g.width = static_cast<int>(g.columns) * (small ? SMALL_CELL_WIDTH : CELL_WIDTH);
    g.height = static_cast<int>(g.rows) * (small ? SMALL_CELL_HEIGHT : CELL_HEIGHT) + TITLE_HEIGHT;
    return g;
}

std::string data_name(const char* kind, std::size_t n) {
    // Names are 1-based: kind "rates" with n 0 gives $rates1.
    return std::string("$") + kind + std::to_string(n + 1);
}

// What a panel has to draw: rows of its rates, fitted or not, and of each law.
struct Drawn {
    int fitted = 0, other = 0;
    std::vector<int> law_rows;
};

// Per group: its rates (S, v or v/[E], se likewise, fitted 1 or not 0) and each law's curve.
Drawn rate_blocks(std::ostream& out, const RatesReport& r, std::size_t g) {
    Drawn drawn;
    const RatesAnalysis& a = r.analysis;
    const int m = static_cast<int>(a.choices.method);
    const GroupFit& group = a.groups[g];
    double s_high = 0.0;
    out << data_name("rates", g) << " << EOD\n";
    for (std::size_t c = 0; c < r.curves.size(); ++c) {
        const CurveRates& cr = a.curves[c];
        if (cr.group != static_cast<int>(g) || !cr.rates[m].made) continue;
        // With kcat on, a rate and its error are divided by the curve's enzyme concentration, and
        // a curve with no positive concentration is left out; without kcat, e stays 1.
        const double e =
            a.kcat && r.curves[c].enzyme && *r.curves[c].enzyme > 0.0 ? *r.curves[c].enzyme : 1.0;
        if (a.kcat && !(r.curves[c].enzyme && *r.curves[c].enzyme > 0.0)) continue;
        out << num(cr.substrate[m]) << ' ' << num(cr.rates[m].v0 / e) << ' '
            << num(cr.weight_error[m] / e) << ' ' << (cr.in_fit ? 1 : 0) << '\n';
        // Fitted and unfitted rows are counted apart, so rate_panel adds a plot item only where it
        // has points of that kind.
        ++(cr.in_fit ? drawn.fitted : drawn.other);
        // s_high is the largest finite substrate written, starting from 0; it sets the span of the
        // law curves.
        if (std::isfinite(cr.substrate[m])) s_high = std::fmax(s_high, cr.substrate[m]);
    }
    out << "EOD\n";
    for (std::size_t law = 0; law < group.laws.size(); ++law) {
        const SecondaryFit& fit = group.laws[law];
        out << data_name(("law" + std::to_string(law + 1) + "_").c_str(), g) << " << EOD\n";
        int rows = 0;
        // A law gets rows only if it was made, its first parameter is finite and some positive
        // substrate was written. An empty block is still written, so every law's name exists in
        // the script.
        if (fit.made && !fit.x.empty() && std::isfinite(fit.x[0]) && s_high > 0.0)
            for (int i = 1; i <= LAW_ROWS; ++i) {
                // Example: s_high 10 and LAW_ROWS 200 give s from 0.0525 to 10.5 in steps of
                // 0.0525, reaching 5% past the highest substrate and starting just above 0.
                const double s = S_MARGIN * s_high * i / LAW_ROWS, v = fit.rate(s);
                // Non-finite law values are skipped, so a law can have fewer rows than LAW_ROWS.
                if (!std::isfinite(v)) continue;
                out << num(s) << ' ' << num(v) << '\n';
                ++rows;
            }
        out << "EOD\n";
        drawn.law_rows.push_back(rows);
    }
    return drawn;
}

std::string rate_axis(const RatesReport& r) {
    // With kcat, the axis shows v0 / [E] in the unit of the kcat constant.
    const std::string unit = r.analysis.kcat ? constant_unit(r, "kcat") : rate_unit(r);
    return with_unit(r.analysis.kcat ? "v0 / [E]" : "v0", unit);
}

// gnuplot stops a script at a plot with no point to draw: such a panel draws nothing.
void rate_panel(std::ostream& out, const RatesReport& r, std::size_t g, bool keyed,
                const Drawn& drawn) {
    const GroupFit& group = r.analysis.groups[g];
    const std::vector<SecondaryLaw>& laws = secondary_laws();
    std::vector<std::string> items;
    // Column 4 is the fitted flag. Fitted rates draw with error bars from column 3 and the rest as
    // open points, each item masking the other kind's rows with NaN.
    if (drawn.fitted > 0)
        items.push_back(data_name("rates", g) +
                        " using 1:($4 > 0 ? $2 : NaN):3 with yerrorbars pt 7 ps 0.9 lc rgb "
                        "'#333333' title 'fitted rate'");
    if (drawn.other > 0)
        items.push_back(data_name("rates", g) +
                        " using 1:($4 > 0 ? NaN : $2) with points pt 6 ps 0.9 lc rgb '#999999' "
                        "title 'not fitted'");
    for (std::size_t law = 0; law < laws.size(); ++law) {
        if ((!keyed && law > 0) || drawn.law_rows[law] == 0) continue;  // small: MM alone
        items.push_back(data_name(("law" + std::to_string(law + 1) + "_").c_str(), g) +
                        " using 1:2 with lines lw 2 dt " + DASH[law] + " lc rgb '" + COLOUR[law] +
                        "' title " + gnuplot_string(laws[law].name));
    }
    out << "    set title " << gnuplot_string(shown(group.name)) << "\n"
        << (keyed ? "    set key top left\n" : "    unset key\n");
    if (items.empty()) {
        // An empty panel plots NaN on a fixed 0..1 range so it still takes its grid cell, then
        // restores the shared ranges for the panels after it.
        out << "    set xrange [0:1]\n    set yrange [0:1]\n    plot NaN notitle\n"
               "    set xrange [0:*]\n    set yrange [*<0:*]\n";
        return;
    }
    out << "    plot ";
    for (std::size_t k = 0; k < items.size(); ++k)
        out << (k == 0 ? "" : ", \\\n        ") << items[k];
    out << "\n";
}

std::string script(const RatesReport& r, const std::string& prefix) {
    const RatesAnalysis& a = r.analysis;
    // Only the first MOST_GROUP_PANELS groups get panels; the title then says how many groups
    // there are in all.
    const std::size_t panels = std::min(a.groups.size(), MOST_GROUP_PANELS);
    const Grid grid = grid_of(panels);
    std::ostringstream out;
    opening(out, "velkor-rates: the initial rates against the substrate, and the fitted laws.",
            prefix, grid.width, grid.height);
    out << "rows = " << grid.rows << "\ncolumns = " << grid.columns << "\n";
    std::vector<Drawn> drawn;
    // All data blocks are written before the format loop, so both formats plot the same inline
    // data.
    for (std::size_t g = 0; g < panels; ++g)
        drawn.push_back(rate_blocks(out, r, g));
    std::string title =
        r.program + ": " + r.parameter_file + ", rates by " + method_name(a.choices.method);
    if (a.groups.size() > panels)
        title += " (the first " + std::to_string(panels) + " of " +
                 std::to_string(a.groups.size()) + " groups)";
    terminal_loop(out, title);
    out << "    set xlabel " << gnuplot_string(shown(with_unit("S", r.conc_unit))) << "\n"
        << "    set ylabel " << gnuplot_string(shown(rate_axis(r))) << "\n"
        << "    set xrange [0:*]\n    set yrange [*<0:*]  # from 0, or below where a rate is\n"
        << "    set grid\n"
        << (panels > 1 ? "    set tics font ',9'\n" : "");
    for (std::size_t g = 0; g < panels; ++g)
        rate_panel(out, r, g, panels == 1, drawn[g]);
    closing(out);
    return out.str();
}

// Per curve: its points (time as written, value; 2 in the chosen rate's window, 1 used by the
// other methods, 0 left out) and the chosen rate's fit over its window.
Drawn curve_blocks(std::ostream& out, const RatesReport& r, std::size_t c) {
    Drawn drawn;
    const RateCurve& curve = r.curves[c];
    const CurveRates& cr = r.analysis.curves[c];
    const InitialRate& rate = cr.rates[static_cast<int>(r.analysis.choices.method)];
    // kind is 0 for points not in cr.used. When the rate was made, the first rate.points entries
    // of used are 2 (the window) and the rest are 1. Example: used = {0,1,2,5} with rate.points 3
    // gives points 0, 1 and 2 kind 2, point 5 kind 1, and points 3 and 4 kind 0.
    std::vector<int> kind(curve.time.size(), 0);
    for (std::size_t k = 0; k < cr.used.size(); ++k)
        kind[cr.used[k]] = rate.made && static_cast<int>(k) < rate.points ? 2 : 1;
    out << data_name("points", c) << " << EOD\n";
    for (std::size_t i = 0; i < curve.time.size(); ++i) {
        // Points with a non-finite time or value are not written. fitted counts the written points
        // of kind 1 or 2, and other counts those of kind 0.
        if (!std::isfinite(curve.time[i]) || !std::isfinite(curve.value[i])) continue;
        out << num(curve.time[i]) << ' ' << num(curve.value[i]) << ' ' << kind[i] << '\n';
        ++(kind[i] > 0 ? drawn.fitted : drawn.other);
    }
    out << "EOD\n" << data_name("fit", c) << " << EOD\n";
    int rows = 0;
    // Each fit row pairs rate.fitted[k] with the time of the k-th used point, stopping at the
    // shorter of the two lists; the row count is stored in law_rows[0].
    if (rate.made)
        for (std::size_t k = 0; k < rate.fitted.size() && k < cr.used.size(); ++k, ++rows)
            out << num(curve.time[cr.used[k]]) << ' ' << num(rate.fitted[k]) << '\n';
    out << "EOD\n";
    drawn.law_rows.push_back(rows);
    return drawn;
}

// The plot items of one curve: in a panel of its own, the window's points dark, the other
// points used grey, those left out open; among its group's, all in the curve's colour.
void curve_items(std::size_t c, const Drawn& drawn, const char* colour, bool alone, bool small,
                 std::vector<std::string>& items) {
    const std::string size = small ? "0.4" : "0.7", points = data_name("points", c);
    const std::string dark = alone ? "#333333" : colour, light = alone ? "#999999" : colour;
    if (drawn.fitted > 0) {
        items.push_back(points + " using 1:($3 > 1 ? $2 : NaN) with points pt 7 ps " + size +
                        " lc rgb '" + dark + "'");
        if (alone)
            items.push_back(points + " using 1:($3 == 1 ? $2 : NaN) with points pt 7 ps " + size +
                            " lc rgb '" + light + "'");
    }
    if (drawn.other > 0)
        items.push_back(points + " using 1:($3 > 0 ? NaN : $2) with points pt 6 ps " + size +
                        " lc rgb '" + light + "'");
    // law_rows[0] is the fit block's row count from curve_blocks; an empty fit adds no line.
    if (drawn.law_rows[0] > 0)
        items.push_back(data_name("fit", c) + " using 1:2 with lines lw 2 lc rgb '" +
                        (alone ? "#D55E00" : colour) + "'");
}

const char* const PALETTE[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                               "#E69F00", "#56B4E9", "#000000", "#8C564B"};

std::string curves_script(const RatesReport& r, const std::string& prefix) {
    const RatesAnalysis& a = r.analysis;
    // Every curve its own panel, while there are few (or all were asked for); else a panel
    // per group with its curves together, where there are groups.
    std::vector<std::vector<std::size_t>> panels;
    std::vector<std::string> names;
    // Panels go by group only when there are more curves than MOST_CURVE_PANELS, all_panels is off
    // and there is more than one group.
    const bool by_group =
        r.curves.size() > MOST_CURVE_PANELS && !r.all_panels && a.groups.size() > 1;
    if (by_group) {
        for (std::size_t g = 0; g < a.groups.size() && g < MOST_CURVE_PANELS; ++g) {
            panels.emplace_back();
            names.push_back(r.by + " " + a.groups[g].name);
        }
        // Curves of groups beyond the panel count are left out; the cast also turns a negative
        // group into a huge value, which fails the test.
        for (std::size_t c = 0; c < r.curves.size(); ++c)
            if (static_cast<std::size_t>(a.curves[c].group) < panels.size())
                panels[a.curves[c].group].push_back(c);
    } else {
        // all_panels lifts the MOST_CURVE_PANELS cap on one-curve panels.
        const std::size_t most = r.all_panels ? r.curves.size() : MOST_CURVE_PANELS;
        for (std::size_t c = 0; c < r.curves.size() && c < most; ++c) {
            panels.push_back({c});
            names.push_back(r.curves[c].name + " (" + verdict_key(a.curves[c].triage.verdict) +
                            ")");
        }
    }
    // At least 2 is passed, so even a single panel gets cell-sized pixels: 2 gives 2 columns, 1
    // row and 600 by 280, where 1 would give 900 by 640.
    const Grid grid = grid_of(std::max<std::size_t>(panels.size(), 2));
    std::ostringstream out;
    opening(out, "velkor-rates: each curve's points and the window its rate was taken on.",
            prefix + ".curves", grid.width, grid.height);
    out << "rows = " << grid.rows << "\ncolumns = " << grid.columns << "\n";
    // drawn is indexed by curve number. Only curves placed in a panel get data blocks; the others
    // keep an empty Drawn that is never read.
    std::vector<Drawn> drawn(r.curves.size());
    for (const std::vector<std::size_t>& panel : panels)
        for (std::size_t c : panel)
            drawn[c] = curve_blocks(out, r, c);
    std::string title = r.program + ": " + (by_group ? "the curves of each group" : "each curve") +
                        ", its " + method_name(a.choices.method) + " fit on its window";
    // This is the number there was to show: groups when panels go by group, curves otherwise. The
    // title notes when fewer panels were made.
    const std::size_t shown_count = by_group ? a.groups.size() : r.curves.size();
    if (shown_count > panels.size())
        title += ", the first " + std::to_string(panels.size()) + " of " +
                 std::to_string(shown_count) + (by_group ? " groups" : " curves");
    terminal_loop(out, title);
    const bool small = panels.size() > SMALL_FROM;
    out << "    unset key\n    set grid\n"
        << (small ? "    set tics font ',7'\n    set format y '%g'\n" : "");
    for (std::size_t p = 0; p < panels.size(); ++p) {
        out << "    set title " << gnuplot_string(shown(names[p])) << (small ? " font ',8'" : "")
            << "\n";
        std::vector<std::string> items;
        for (std::size_t k = 0; k < panels[p].size(); ++k)
            curve_items(panels[p][k], drawn[panels[p][k]],
                        PALETTE[k % (sizeof PALETTE / sizeof PALETTE[0])], !by_group, small, items);
        if (items.empty()) {
            // An empty panel plots NaN on a fixed range to hold its grid cell, then returns to
            // autoscaling for the next panel.
            out << "    set xrange [0:1]\n    set yrange [0:1]\n    plot NaN\n"
                   "    set autoscale xy\n";
            continue;
        }
        out << "    plot ";
        for (std::size_t k = 0; k < items.size(); ++k)
            out << (k == 0 ? "" : ", \\\n        ") << items[k];
        out << "\n";
    }
    closing(out);
    return out.str();
}

// The stream is checked after close, so a failed write or flush is reported as failure.
bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << text;
    out.close();
    return !out.fail();
}

}  // namespace

bool write_rates_figure(const RatesReport& report, const std::string& prefix,
                        const std::string& path) {
    // A prefix containing a NUL character is refused before any file is written.
    if (prefix.find('\0') != std::string::npos) return false;
    return write_text(path, script(report, prefix));
}

bool write_curves_figure(const RatesReport& report, const std::string& prefix,
                         const std::string& path) {
    if (prefix.find('\0') != std::string::npos) return false;
    return write_text(path, curves_script(report, prefix));
}
