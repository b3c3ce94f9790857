#include "report/group_figure.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/exact_fits.h"
#include "model/curve_residuals.h"
#include "outputs/gnuplot_text.h"
#include "text/number_text.h"

namespace {

// Pixels of a panel's cell and of the page's title and foot: at 96 groups, 12 columns of 8
// rows on a page 2,600 pixels wide.
constexpr int CELL_WIDTH = 215;
constexpr int CELL_HEIGHT = 175;
constexpr int HEADER = 60;
constexpr int FOOTER = 40;
constexpr std::size_t MOST_COLUMNS = 12;
// The page is never narrower than its title needs: with few groups the cells widen.
constexpr int LEAST_WIDTH = 720;
// Points of each fitted curve drawn: enough for a curve a cell wide.
constexpr std::size_t LINE_POINTS = 120;
// Tic labels per axis of a panel, at the most: more run into each other in a cell this small.
constexpr double MOST_TICS = 3.0;
const char* const COLOURS[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                               "#E69F00", "#56B4E9", "#000000", "#8C564B"};
constexpr std::size_t COLOUR_COUNT = sizeof COLOURS / sizeof COLOURS[0];

std::string num(double v) {
    return number_text(v, "%.8g", NonFinite::R);
}

bool drawable(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e300;
}

// The constants a panel's title gives: Km and kcat (or Vmax) of the answer, as values or bounds.
std::string title_of(const Analysis& r, int group) {
    const Model& m = r.experiment_model;
    std::string title = m.groups[group];
    for (std::size_t j = 0; j < m.law_parameters[group].size() && j < 2; ++j) {
        const int p = m.law_parameters[group][j];
        const ConstantResult& c = r.experiment_fit.constants[p];
        const std::string value = c.estimate == Estimate::BELOW   ? "<" + significant(c.high, 3)
                                  : c.estimate == Estimate::ABOVE ? ">" + significant(c.low, 3)
                                  : c.estimate == Estimate::NOT_DETERMINED
                                      ? "?"
                                      : significant(c.value, 3);
        title += "  " + m.parameters[p].name + " " + value;
    }
    return title;
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most MOST_TICS parts.
double tic_step(double span) {
    if (!(span > 0.0) || !std::isfinite(span)) return 0.0;
    const double least = span / MOST_TICS;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * decade >= least) return factor * decade;
    return 10.0 * decade;
}

// What a group's panel spans: its largest time and value drawn.
struct PanelSpan {
    double time = 0.0, value = 0.0;
};

// One curve's measured points (as what was measured) and its fitted curve, as data blocks.
void curve_blocks(const Analysis& r, int c, std::ostream& out, PanelSpan& span) {
    const Model& m = r.experiment_model;
    const ModelCurve& model_curve = m.curves[c];
    const CurveResult& rows = r.curves[c];
    std::string points, line;
    for (const PointRow& row : rows.points) {
        double measured = row.measured;
        if (model_curve.observed == Observed::PRODUCT)
            measured = model_curve.stoichiometry * (rows.initial_concentration - measured);
        if (drawable(row.time) && drawable(measured)) {
            points += num(row.time) + " " + num(measured) + "\n";
            span.time = std::max(span.time, row.time);
            span.value = std::max(span.value, measured);
        }
    }
    if (!rows.points.empty()) {
        const double from = rows.points.front().time, to = rows.points.back().time;
        std::vector<double> times;
        for (std::size_t k = 0; k <= LINE_POINTS; ++k)
            times.push_back((to - from) * static_cast<double>(k) / LINE_POINTS);
        const std::vector<double> values = curve_values(m, c, r.experiment_fit.x, times);
        for (std::size_t k = 0; k < times.size(); ++k)
            if (drawable(values[k])) {
                line += num(from + times[k]) + " " + num(values[k]) + "\n";
                span.value = std::max(span.value, values[k]);
            }
    }
    // An empty block would stop gnuplot: a point outside every range stands in for it.
    const std::string none = "NaN NaN\n";
    out << "$points" << c + 1 << " << EOD\n"
        << (points.empty() ? none : points) << "EOD\n"
        << "$line" << c + 1 << " << EOD\n"
        << (line.empty() ? none : line) << "EOD\n";
}

}  // namespace

bool draws_groups(const Analysis& report) {
    return report.has_experiment() && report.experiment_fit.made &&
           report.experiment_model.groups.size() > 1;
}

bool write_group_figure(const Analysis& r, const std::string& prefix, const std::string& path) {
    if (prefix.find('\0') != std::string::npos) return false;
    const Model& m = r.experiment_model;
    const std::size_t groups = m.groups.size();
    const std::size_t columns =
        std::min(MOST_COLUMNS, static_cast<std::size_t>(std::ceil(std::sqrt(1.6 * groups))));
    const std::size_t rows = (groups + columns - 1) / columns;
    const int width = std::max(LEAST_WIDTH, static_cast<int>(columns) * CELL_WIDTH);
    const int height = HEADER + static_cast<int>(rows) * CELL_HEIGHT + FOOTER;
    std::ostringstream data, draw;
    std::vector<PanelSpan> spans(groups);
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c)
        curve_blocks(r, c, data, spans[m.curves[c].group]);
    const double cell_w = 1.0 / static_cast<double>(columns);
    const double cell_h = static_cast<double>(CELL_HEIGHT) / height;
    for (std::size_t g = 0; g < groups; ++g) {
        const double left = static_cast<double>(g % columns) * cell_w;
        const double bottom =
            1.0 - (HEADER + static_cast<double>(g / columns + 1) * CELL_HEIGHT) / height;
        draw << "    # " << m.groups[g] << "\n    set origin " << num(left) << ", " << num(bottom)
             << "\n    set size " << num(cell_w) << ", " << num(cell_h) << "\n    set title "
             << gnuplot_string(shown(title_of(r, static_cast<int>(g)))) << " font ',9'\n";
        // Few tics, at round steps: a cell has room for three labels per axis.
        const double x_step = tic_step(spans[g].time), y_step = tic_step(spans[g].value);
        draw << "    set xtics " << (x_step > 0.0 ? num(x_step) : std::string("autofreq"))
             << "\n    set ytics " << (y_step > 0.0 ? num(y_step) : std::string("autofreq"))
             << "\n    plot \\\n";
        std::size_t drawn = 0;
        std::string elements;
        for (int c : m.group_curves[g]) {
            const std::string colour = COLOURS[drawn++ % COLOUR_COUNT];
            elements += std::string(elements.empty() ? "" : ", \\\n") + "        $points" +
                        std::to_string(c + 1) + " with points pt 7 ps 0.4 lc rgb '" + colour +
                        "' notitle, $line" + std::to_string(c + 1) + " with lines lw 1 lc rgb '" +
                        colour + "' notitle";
        }
        draw << (elements.empty() ? "        NaN notitle" : elements) << "\n";
    }
    const std::string what =
        r.experiment_model.curves.empty() ||
                r.experiment_model.curves.front().observed == Observed::SUBSTRATE
            ? "substrate"
            : "product";
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "# The experiment's fit by group: one panel per group, its curves' measured points and\n"
           "# fitted curves (the "
        << what
        << " as measured, concentration against time), its\n"
           "# constants in the title. Run it where the report ran:  gnuplot <this file>\n"
           "reset\nset encoding utf8\n"
           "if (!exists(\"output_prefix\")) output_prefix = "
        << gnuplot_string(prefix + ".groups") << "\nformats = 'svg png'\nwidth = " << width
        << "\nheight = " << height << "\n\n# ---- Data ----\n"
        << data.str()
        << "\n# ---- Drawing ----\n"
           "do for [format in formats] {\n"
           "    if (format eq 'svg') { set terminal svg size width, height font 'Sans,8' "
           "noenhanced background rgb 'white' }\n"
           "    if (format eq 'png') { set terminal pngcairo size width, height font 'Sans,8' "
           "noenhanced background rgb 'white' }\n"
           "    set output output_prefix . '.' . format\n"
           "    set multiplot title "
        << gnuplot_string(shown(r.program + ": the experiment's fit by " + r.choices.by + " (" +
                                with_unit(what, r.conc_unit) + " against " +
                                with_unit("time", r.time_unit) + ")"))
        << " font ',12'\n"
           "    set grid lc rgb '#e0e0e0'\n    set tics font ',7'\n    set lmargin 6\n"
           "    set rmargin 1.5\n    set tmargin 2.5\n    set bmargin 2\n    unset key\n"
        << draw.str() << "    unset multiplot\n    set output\n}\n";
    out.close();
    return static_cast<bool>(out);
}
