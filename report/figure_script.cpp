/*
 * Assembles the whole gnuplot script of a report's figure and writes it to a file. script derives
 * a DataView from the chosen layout and collects the drawable data once. It then writes, in order,
 * the opening variables and canvas size, the styles, the label and nameN variables, the inline
 * data blocks, and the per-format drawing loop. The grid writer fills that loop for panels, the
 * stacked writer otherwise. Variables and blocks come before the loop because every format's pass
 * plots from them.
 */
#include "report/figure_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/gnuplot_text.h"
#include "report/figure_data.h"
#include "report/figure_grid.h"
#include "report/figure_panels.h"
#include "report/figure_style.h"
#include "text/number_text.h"

namespace {

// Pixels of the stacked picture; the panels picture sizes its canvas from the number of curves
// instead.
constexpr Canvas STACKED_CANVAS = {900, 700};
const char* const FONT = "Sans,12";

// Rows of each fitted curve: every step up to 1,000 while there are few curves, fewer for
// many, so that hundreds of curves stay quick to draw and the script small.
constexpr size_t MOST_FITTED_ROWS = 1000;
constexpr size_t FEWEST_FITTED_ROWS = 150;
constexpr size_t FITTED_ROWS_PER_PICTURE = 40000;

void write_opening(std::ostream& out, const Analysis& report, const std::string& prefix,
                   const FigureLayout& layout, const Canvas& canvas) {
    // The width and height written here set the terminal sizes in the drawing loop, so the canvas
    // must suit the picture script chose. exists() keeps an output_prefix defined before the
    // script runs, so the pictures can be redirected without editing the file.
    out << "# The fit of " << report.name(0)
        << ": measured points, fitted curves and residuals of every curve.\n"
           "# Written by the fit report with its data inline, so it can be edited and run on\n"
           "# its own. Run it in the folder the report ran in:  gnuplot <this file>\n"
           "# Layout: "
        << shown(described(layout))
        << ".\n"
           "# The report's option --picture overlay|panels|normalised draws another.\n"
           "reset\n"
           "set encoding utf8\n\n"
           "# ---- Terminal and output ----\n"
           "# One picture per format of the list ('pdf' may be added: pdfcairo at\n"
           "# width/100 by height/100 inches). Names are relative to where gnuplot runs.\n"
           "# The report sets output_prefix itself while it renders.\n"
           "if (!exists(\"output_prefix\")) output_prefix = "
        << gnuplot_string(prefix)
        << "\n"
           "formats = 'svg png'\n"
           "width = "
        << canvas.width << "\nheight = " << canvas.height
        << "\ntext_font = " << gnuplot_string(FONT) << "\n\n";
}

void write_labels(std::ostream& out, const Analysis& report, const FigureLayout& layout) {
    // An empty parameter file name is replaced so that the title never shows a bare gap between
    // its colon and comma.
    const std::string file =
        report.parameter_file.empty() ? "(no parameter file)" : report.parameter_file;
    // The title speaks for the answer, as every output does.
    const std::string title = report.program + ": " + file + ", " + answer_title(report.answer);
    const bool normalised = layout.picture == Picture::NORMALISED;
    // The normalised picture divides values by each curve's initial concentration, so its axis
    // labels drop the concentration unit.
    const std::string value_label = normalised ? "S / S0, fraction of the initial concentration"
                                               : with_unit("concentration", report.conc_unit);
    const std::string residual_label =
        normalised ? "residual / S0" : with_unit("residual", report.conc_unit);
    out << "# ---- Labels ----\n"
           "title_text = "
        << gnuplot_string(shown(title))
        << "\ntime_label = " << gnuplot_string(shown(with_unit("time", report.time_unit)))
        << "\nvalue_label = " << gnuplot_string(shown(value_label))
        << "\nresidual_label = " << gnuplot_string(shown(residual_label))
        << "\nfitted_key = 'fitted curve'\nnot_compared_key = 'not compared'\n"
           "program_key = \"fit program's curve, where its step departs\"\n"
           "compared_key = 'compared'\n"
           "# Each curve is named by its initial concentration and its file.\n";
    // nameN numbers curves from 1, as the block names and line types of the panel writers do, so
    // their title nameN finds its variable.
    for (size_t c = 0; c < report.curves.size(); ++c)
        out << "name" << c + 1 << " = "
            << gnuplot_string(shown(curve_name(report.curves[c], report.conc_unit, c + 1))) << "\n";
    out << "\n";
}

void write_block(std::ostream& out, const std::string& name, const std::string& rows) {
    // A gnuplot data block: the rows go in as they are, and EOD on a line of its own ends it.
    out << "$" << name << " << EOD\n" << rows << "EOD\n";
}

void write_data(std::ostream& out, const Analysis& report, const std::vector<CurveData>& data,
                const DataView& view) {
    out << "# ---- Data ----\n"
           "# Per curve N: $measuredN (time, measured, compared 1 or not 0), $fittedN (the\n"
           "# law's exact curve at the fitted "
        << report.name(0)
        << ") and $residualN (time, measured - simulated of the\n"
           "# compared points). Undefined values are left out. $programN, where there is one:\n"
           "# the fit program's own curve where its fixed step departs from the exact curve.\n";
    if (view.normalised)
        out << "# Concentrations and residuals are divided by the curve's initial concentration.\n";
    if (view.positive_time)
        out << "# Only times above 0 are kept: a log axis cannot show the others.\n";
    // Blocks are written only under the counts or contents the panel writers check before plotting
    // them; a curve with nothing drawn gets only its comment line.
    for (size_t c = 0; c < data.size(); ++c) {
        const std::string n = std::to_string(c + 1);
        out << "# curve " << n << "\n";
        if (!data[c].measured.empty()) write_block(out, "measured" + n, data[c].measured);
        if (data[c].fitted_drawn > 0) write_block(out, "fitted" + n, data[c].fitted);
        if (!data[c].residual.empty()) write_block(out, "residual" + n, data[c].residual);
        if (data[c].program_drawn > 0) write_block(out, "program" + n, data[c].program);
    }
    out << "\n";
}

DataView view_of(const Analysis& report, const FigureLayout& layout) {
    DataView view;
    view.normalised = layout.picture == Picture::NORMALISED;
    view.positive_time = layout.log_time;
    // At least 1, so that zero curves divide nothing by zero. Example: 100 curves give 40,000 /
    // 100 = 400 rows each; 500 give 80, raised to 150; 10 give 4,000, cut to 1,000.
    const size_t curves = std::max<size_t>(report.curves.size(), 1);
    view.fitted_rows =
        std::min(MOST_FITTED_ROWS, std::max(FEWEST_FITTED_ROWS, FITTED_ROWS_PER_PICTURE / curves));
    return view;
}

std::string script(const Analysis& report, const FigureLayout& layout, const std::string& prefix) {
    const DataView view = view_of(report, layout);
    // Collected once; the block writer and the panel writers read the same counts, so every block
    // a plot names has been written.
    const std::vector<CurveData> data = collect(report, view);
    const bool panels = layout.picture == Picture::PANELS;
    std::ostringstream out;
    // The grid canvas grows with the number of collected curves.
    write_opening(out, report, prefix, layout, panels ? grid_canvas(data.size()) : STACKED_CANVAS);
    write_styles(out, report);
    write_labels(out, report, layout);
    write_data(out, report, data, view);
    out << "# ---- Drawing, once per format ----\n";
    write_terminal_choice(out);
    if (panels) {
        std::vector<std::string> names;
        // The grid gets the curve names as text for its panel titles, built the same way as the
        // nameN variables.
        for (size_t c = 0; c < report.curves.size(); ++c)
            names.push_back(curve_name(report.curves[c], report.conc_unit, c + 1));
        write_grid_panels(out, data, names);
    } else {
        write_stacked_panels(out, data, layout, keyed(data.size()));
    }
    return out.str();
}

}  // namespace

bool write_figure_script(const Analysis& report, const FigureLayout& layout,
                         const std::string& prefix, const std::string& path) {
    // A file name cannot hold a NUL byte, and gnuplot's strings cannot either.
    if (prefix.find('\0') != std::string::npos) return false;
    // Binary mode writes the newlines as they are, with no platform translation.
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << script(report, layout, prefix);
    // close flushes the stream, and a failed flush or close sets failbit, so the result also
    // reports a write that did not reach the file.
    out.close();
    return !out.fail();
}
