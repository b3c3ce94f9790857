/*
 * Writes the gnuplot commands of the stacked picture: a top panel with every curve's measured
 * points and fitted curves, and a residual panel beneath it on the same time axis.
 * write_terminal_choice opens a loop over output formats and a multiplot, and leaves the loop
 * open. write_stacked_panels then writes the top panel, which stores its final x range in time_min
 * and time_max. It then writes the residual panel, which reads that range and closes the multiplot
 * and the loop. The plot lines name the blocks $measuredN, $fittedN, $residualN and $programN and
 * variables such as nameN and the key labels, so those must be defined earlier in the script.
 */
#include "report/figure_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "report/figure_axes.h"

namespace {

// Handed to residual_axis together with the largest residual of all curves, for the bottom panel.
constexpr double RESIDUAL_TICS_EACH_SIDE = 2.5;
constexpr int TIME_TICS = 10;  // at most, on a log time axis

// Every keyed curve keeps its key entry, even one with nothing to draw, so the key always
// lists the whole problem; an empty block would stop gnuplot, so none is plotted.
std::vector<std::string> top_elements(const std::vector<CurveData>& data, bool keyed) {
    std::vector<std::string> elements;
    bool any_fitted = false, any_others = false, any_program = false;
    for (size_t c = 0; c < data.size(); ++c) {
        const std::string n = std::to_string(c + 1);
        const std::string lt = " lt " + n;
        // Only the first element a curve draws carries its key title; after that the title becomes
        // notitle, so each curve appears once in the key. Example: a curve with compared points
        // and a fitted curve is titled on its points and untitled on its line.
        std::string title = keyed ? " title name" + n : " notitle";
        if (data[c].compared_drawn > 0) {
            elements.push_back("$measured" + n + " using 1:($3 == 1 ? $2 : NaN) with points" + lt +
                               title);
            title = " notitle";
        }
        // Not-compared points never take the curve's title: their symbol is explained by the
        // shared black entry added after the loop.
        if (data[c].others_drawn > 0) {
            elements.push_back("$measured" + n + " using 1:($3 == 0 ? $2 : NaN) with points" + lt +
                               " pt not_compared_pt notitle");
            any_others = true;
        }
        if (data[c].fitted_drawn > 0) {
            elements.push_back("$fitted" + n + " using 1:2 with lines" + lt + title);
            title = " notitle";
            any_fitted = true;
        }
        if (data[c].program_drawn > 0) {
            elements.push_back("$program" + n + " using 1:2 with lines" + lt + " dt 3 lw 1 notitle");
            any_program = true;
        }
        // Nothing drawn took the title, so a NaN point plots nothing but still puts the curve's
        // colour and name in the key. When unkeyed, the title starts as notitle and no placeholder
        // is added.
        if (title != " notitle") elements.push_back("NaN with points" + lt + title);
    }
    // Black entries, one for each kind of mark that appears in any curve, explain the line styles
    // and symbols apart from the colours.
    if (any_fitted) elements.push_back("NaN with lines lc rgb 'black' lw 2 title fitted_key");
    if (any_program)
        elements.push_back("NaN with lines lc rgb 'black' dt 3 lw 1 title program_key");
    if (any_others)
        elements.push_back(
            "NaN with points lc rgb 'black' pt not_compared_pt ps 1.3 lw 2 title not_compared_key");
    if (elements.empty()) elements.push_back("NaN notitle");  // a problem without curves
    return elements;
}

std::vector<std::string> residual_elements(const std::vector<CurveData>& data) {
    // The dashed zero line always comes first, so the plot command has an element even when no
    // curve has residuals.
    std::vector<std::string> elements = {"0 with lines lc rgb zero_line_colour dt 2 lw 1 notitle"};
    for (size_t c = 0; c < data.size(); ++c) {
        if (data[c].residuals_drawn == 0) continue;
        const std::string n = std::to_string(c + 1);
        elements.push_back("$residual" + n + " using 1:2 with points lt " + n + " notitle");
    }
    return elements;
}

bool anything_to_draw(const std::vector<CurveData>& data) {
    return std::any_of(data.begin(), data.end(), [](const CurveData& d) { return d.anything(); });
}

// Starts at 0, so with no curves or no residuals the residual axis is built for a largest residual
// of 0.
double largest_residual(const std::vector<CurveData>& data) {
    double largest = 0.0;
    for (const CurveData& d : data)
        largest = std::max(largest, d.largest_residual);
    return largest;
}

// The log time axis spans the points, since the simulation starts long before the first.
std::string log_axis_of(const std::vector<CurveData>& data) {
    double low = INFINITY, high = -INFINITY;
    for (const CurveData& d : data) {
        for (double time : d.point_times) {
            low = std::min(low, time);
            high = std::max(high, time);
        }
    }
    return log_time_axis(low, high, TIME_TICS);
}

// Many curves: the colour scale and the two black entries take the key's place, side by
// side under the title.
void write_scale_header(std::ostream& out) {
    // The colour bar, its label at the bar's left end (label 2) and the key at its right share the
    // band near the top of the page; the top margin at 0.82 keeps the plot below them.
    // write_residuals removes the bar and label 2 again.
    out << "    set colorbox horizontal user origin screen 0.34, screen 0.9 \\\n"
           "        size screen 0.28, screen 0.02\n"
           "    set label 2 colour_scale_label at screen 0.33, screen 0.91 right\n"
           "    set key at screen 0.68, screen 0.94 left top vertical reverse Left \\\n"
           "        samplen 2\n"
           "    set tmargin at screen 0.82\n";
}

void write_top(std::ostream& out, const std::vector<CurveData>& data, const FigureLayout& layout,
               bool keyed) {
    // write_residuals does not reset these left and right margins, so both panels keep the same
    // horizontal extent and their time axes line up.
    out << "    # Top panel: measured points and fitted curves. The key sits above the panel\n"
           "    # so that it never covers a point.\n"
           "    set lmargin at screen 0.11\n"
           "    set rmargin at screen 0.97\n"
           "    set origin 0, 0\n"
           "    set size 1, 0.95  # the page title above\n"
           "    set bmargin at screen 0.37\n"
           "    set grid ls 100\n";
    // With the key outside and above, the top margin goes back to automatic so gnuplot leaves room
    // for however many key rows there are.
    if (keyed)
        out << "    set tmargin\n"
               "    set key outside top center horizontal reverse Left samplen 2 width 2\n";
    else
        write_scale_header(out);
    // The top panel hides its time tic labels; the residual panel below restores them and carries
    // the time label. The offsets pad 2% of the width on each side and 5% of the height above,
    // none below.
    out << "    set format x ''\n"
           "    set ytics autofreq\n"
           "    unset xlabel\n"
           "    set ylabel value_label\n"
           "    set offsets graph 0.02, graph 0.02, graph 0.05, 0\n";
    if (anything_to_draw(data)) {
        // Values are drawn from zero up, unless one lies below it; the ends are not pushed
        // out to the next tic, the offsets leave the room instead.
        out << (layout.log_time ? log_axis_of(data)
                                : "    set xrange [*:*]\n    set autoscale xfix\n")
            << "    set yrange [*<0:0<*]\n    set autoscale yfix\n"
               "    plot \\\n"
            << joined(top_elements(data, keyed));
    } else {
        // Only NaN elements remain here, so fixed 0 to 1 ranges give the empty plot axes to draw;
        // top_elements still supplies the key placeholders.
        out << "    set xrange [0:1]\n    set yrange [0:1]\n"
               "    set label 1 'no point and no fitted curve to draw' at graph 0.5, 0.5 center\n"
               "    plot \\\n"
            << joined(top_elements(data, keyed)) << "    unset label 1\n";
    }
    // GPVAL_X_MIN and GPVAL_X_MAX hold the x range of the plot just drawn; saving them lets the
    // residual panel reuse the top panel's time range.
    out << "    time_min = GPVAL_X_MIN\n    time_max = GPVAL_X_MAX\n\n";
}

// After its plot, ends the multiplot, the output file and the per-format loop opened by
// write_terminal_choice, so it must be the last drawing written.
void write_residuals(std::ostream& out, const std::vector<CurveData>& data,
                     const FigureLayout& layout, bool keyed) {
    // When unkeyed, the colour bar and label 2 would otherwise show again with this panel. Offsets
    // are zeroed so the reused range is not widened; on a log axis both panels rebuild the same
    // axis from the point times instead.
    out << "    # Bottom panel: residuals of the compared points, on the time axis above.\n"
        << (keyed ? "" : "    unset colorbox\n    unset label 2\n")
        << "    set tmargin at screen 0.34\n"
           "    set bmargin at screen 0.08\n"
           "    unset key\n"
           "    set format x\n"
           "    set xlabel time_label\n"
           "    set ylabel residual_label\n"
           "    set offsets 0, 0, 0, 0\n"
        << (layout.log_time && anything_to_draw(data) ? log_axis_of(data)
                                                      : "    set xrange [time_min:time_max]\n")
        << residual_axis(largest_residual(data), RESIDUAL_TICS_EACH_SIDE) << "    plot \\\n"
        << joined(residual_elements(data))
        << "    unset multiplot\n"
           "    set output\n"
           "}\n";
}

}  // namespace

void write_terminal_choice(std::ostream& out) {
    // The whole drawing repeats once per format. png falls back to the plain png terminal, without
    // the font, when pngcairo is not among GPVAL_TERMINALS; pdfcairo takes inches, hence the
    // division by 100. The loop body is left open for the panel writers to close.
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
           "    if (format eq 'pdf') {\n"
           "        set terminal pdfcairo size width / 100.0, height / 100.0 \\\n"
           "            font text_font noenhanced\n"
           "    }\n"
           "    set output output_prefix . '.' . format\n"
           "    set multiplot title title_text font ',14'\n\n";
}

void write_stacked_panels(std::ostream& out, const std::vector<CurveData>& data,
                          const FigureLayout& layout, bool keyed) {
    // Must come first: it defines time_min and time_max, which the residual panel reads.
    write_top(out, data, layout, keyed);
    write_residuals(out, data, layout, keyed);
}
