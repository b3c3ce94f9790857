/*
 * Writes one gnuplot script that carries its own data and draws a grouped run's summary: a row of
 * up to three histograms, with rows of plate heat maps below them. drawn_constants picks the
 * constant keys from the first group that has constants. histogram bins log10 of each key's
 * determined values into a data block and builds a title that counts values, bounds and
 * undetermined groups. write_summary_figure places each group's value on the wells of its plates,
 * pads each plate to a standard size, and sets every panel's origin and size as fractions of a
 * page whose height grows with the rows of maps. Data and drawing commands collect in separate
 * streams, and the data blocks are written ahead of the loop that draws once per output format.
 */
#include "report/screen_figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "outputs/gnuplot_text.h"
#include "text/number_text.h"

namespace {

// Pixels of the page: a row of three histograms, then rows of plate maps.
constexpr int WIDTH = 1500;
// The heights add up to the page's height: HEADER + HISTOGRAM_HEIGHT + map rows × MAP_HEIGHT. For
// example, 4 plates give 2 rows, so 50 + 330 + 680 = 1060 pixels.
constexpr int HEADER = 50;
constexpr int HISTOGRAM_HEIGHT = 330;
constexpr int MAP_HEIGHT = 340;
constexpr int MAPS_PER_ROW = 3;
// Plates mapped at the most; the others are named in the script's first lines.
constexpr std::size_t MOST_PLATES = 12;
// Bins of a histogram: about the square root of its values, within these.
constexpr int FEWEST_BINS = 8;
// Examples: 100 values give 10 bins, 20 values give 4, which is raised to 8, and 10000 values give
// 100, which is cut to 60.
constexpr int MOST_BINS = 60;
// Constants drawn: the law's first two (the Michaelis constant, the maximal rate) and the
// specificity, where the answer has them.
constexpr std::size_t HISTOGRAMS = 3;
// The standard plates a smaller set of wells is drawn on: rows by columns.
constexpr int PLATES[][2] = {{8, 12}, {16, 24}, {32, 48}};

std::string num(double v) {
    return number_text(v, "%.8g", NonFinite::R);
}

std::string count_text(long long n) {
    return std::to_string(n);
}

// Which constants are drawn: the law's Michaelis constant and maximal rate, and the
// specificity (the one whose key holds "_"), by their place in the first group's answer.
struct Drawn {
    // keys and labels are parallel. An empty key holds a place and is not drawn.
    std::vector<std::string> keys, labels;
};

// Only the first group with constants decides, because of the break at the end. Keys without '_'
// fill places 0 and 1, and the first key with '_' takes place 2, with empty places padded in
// before it. For example, Km, kcat, kcat_Km give [Km, kcat, kcat_Km]. A '_' key met first gives
// ["", "", key], and any later constants are skipped.
Drawn drawn_constants(const std::vector<SummaryGroup>& groups) {
    Drawn d;
    for (const SummaryGroup& g : groups) {
        if (g.constants.empty()) continue;
        for (const AnswerConstant& c : g.constants) {
            const bool ratio = c.key.find('_') != std::string::npos;
            if (d.keys.size() < 2 && !ratio) {
                d.keys.push_back(c.key);
                d.labels.push_back(with_unit(c.name, c.unit));
            } else if (ratio && d.keys.size() <= HISTOGRAMS - 1) {
                while (d.keys.size() < 2) {  // a law of one constant: keep the places
                    d.keys.push_back("");
                    d.labels.push_back("");
                }
                d.keys.push_back(c.key);
                d.labels.push_back(with_unit(c.name, c.unit));
            }
        }
        break;
    }
    return d;
}

// Looks the key up by a linear scan; null where the group has no constant of that key.
const ConstantResult* result_of(const SummaryGroup& g, const std::string& key) {
    for (const AnswerConstant& c : g.constants)
        if (c.key == key) return &c.result;
    return nullptr;
}

// log10 of a determined, positive value; NaN for anything else.
double log_value(const ConstantResult* r) {
    // !(value > 0.0) rejects NaN as well as zero and negatives. Bounds and undetermined estimates
    // also give NaN, and histogram counts them apart.
    if (r == nullptr || r->estimate != Estimate::VALUE || !(r->value > 0.0) ||
        !std::isfinite(r->value))
        return NAN;
    return std::log10(r->value);
}

struct Tally {
    long long values = 0, bounds = 0, undetermined = 0;
};

// A histogram's data block and its panel's title.
std::string histogram(const std::vector<SummaryGroup>& groups, const std::string& key,
                      const std::string& label, int k, std::ostream& data) {
    std::vector<double> logs;
    Tally t;
    // Each group is counted exactly once: as a value, as a bound (BELOW or ABOVE), or as
    // undetermined, which includes a group that lacks the key.
    for (const SummaryGroup& g : groups) {
        const ConstantResult* r = result_of(g, key);
        const double v = log_value(r);
        if (std::isfinite(v)) {
            logs.push_back(v);
            ++t.values;
        } else if (r != nullptr &&
                   (r->estimate == Estimate::BELOW || r->estimate == Estimate::ABOVE)) {
            ++t.bounds;
        } else {
            ++t.undetermined;
        }
    }
    // The block is named by the 1-based place k, which the plot line for place k in
    // write_summary_figure reads back.
    data << "$histogram" << k << " << EOD\n";
    if (logs.empty()) {
        // With no values, one NaN row stands in, so the block is never empty.
        data << "NaN NaN\n";
    } else {
        const auto [lo, hi] = std::minmax_element(logs.begin(), logs.end());
        const int bins = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(logs.size()))),
                                    FEWEST_BINS, MOST_BINS);
        // A set of equal values still gets a bin of some width.
        const double width = *hi > *lo ? (*hi - *lo) / bins : 0.1;
        std::vector<long long> counts(bins, 0);
        for (double v : logs)
            ++counts[std::min(bins - 1, static_cast<int>((v - *lo) / width))];
        for (int b = 0; b < bins; ++b)
            data << num(*lo + (b + 0.5) * width) << " " << counts[b] << "\n";
    }
    data << "EOD\n";
    return label + ": " + count_text(t.values) + " values, " + count_text(t.bounds) + " bounds, " +
           count_text(t.undetermined) + " not determined";
}

// Rows are named in bijective base 26: 1 is A, 26 is Z, 27 is AA, 28 is AB. Tracing 27: (26 % 26)
// gives 'A', r becomes 1, then 'A' again, so "AA". Row 0 gives "".
std::string row_name(int row) {
    std::string name;
    for (int r = row; r > 0; r = (r - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (r - 1) % 26));
    return name;
}

struct PlateMap {
    std::string plate;
    // Each cell is keyed by its (row, column) and holds the group's log10 value, which may be NaN.
    std::map<std::pair<int, int>, double> cells;  // (row, column): log10 value
    int rows = 0, columns = 0;
};

}  // namespace

// The inverse of row_name for the letters, case-insensitive, followed by a decimal column. The
// well must be one or two letters, then at least one digit, then nothing else, with a column above
// 0. For example, "b07" gives 2, 7, and "A0" or "ABC1" fail. The caps stop the accumulation on
// long runs, and a column that reaches the cap leaves digits unread, so it fails.
bool well_position(const std::string& well, int& row, int& column) {
    std::size_t i = 0;
    row = 0;
    column = 0;
    while (i < well.size() && std::isalpha(static_cast<unsigned char>(well[i])) && row < 1000)
        row = row * 26 + (std::toupper(static_cast<unsigned char>(well[i++])) - 'A' + 1);
    const std::size_t letters = i;
    while (i < well.size() && std::isdigit(static_cast<unsigned char>(well[i])) && column < 100000)
        column = column * 10 + (well[i++] - '0');
    return letters > 0 && letters <= 2 && i == well.size() && i > letters && column > 0;
}

bool write_summary_figure(const std::vector<SummaryGroup>& groups, const std::string& title,
                          const std::string& prefix, const std::string& path) {
    // The prefix is written into the script as a string, and one holding a NUL byte is refused
    // before any file is written.
    if (prefix.find('\0') != std::string::npos) return false;
    const Drawn d = drawn_constants(groups);
    std::ostringstream data, draw;
    std::vector<std::string> titles;
    // Only non-empty keys get a histogram and a data block, numbered k + 1 to match their place.
    for (std::size_t k = 0; k < d.keys.size(); ++k)
        titles.push_back(d.keys[k].empty() ? ""
                                           : histogram(groups, d.keys[k], d.labels[k],
                                                       static_cast<int>(k) + 1, data));
    // The maps show the specificity, else the maximal rate.
    const std::size_t mapped = d.keys.size() >= 3 ? 2 : d.keys.size() >= 2 ? 1 : 0;
    std::vector<PlateMap> plates;
    std::map<std::string, std::size_t> plate_of;
    std::size_t left_out = 0;
    // low and high span every mapped well on every plate, giving one colour scale.
    double low = INFINITY, high = -INFINITY;
    for (const SummaryGroup& g : groups) {
        // With no drawn keys there is no map, which also keeps d.keys[mapped] in range.
        if (d.keys.empty()) break;
        // One value per group, written into every well of the group; a NaN is stored too, so its
        // cell stays blank.
        const double v = log_value(result_of(g, d.keys[mapped]));
        for (const PlateWell& w : g.wells) {
            int row = 0, column = 0;
            if (!well_position(w.well, row, column)) continue;
            // A new plate gets the next index. Beyond MOST_PLATES its entry is removed again, so
            // each of its wells is counted in left_out, which is only tested for being above zero.
            auto [at, added] = plate_of.emplace(w.plate, plates.size());
            if (added) {
                if (plates.size() == MOST_PLATES) {
                    plate_of.erase(at);
                    ++left_out;
                    continue;
                }
                plates.push_back({w.plate, {}, 0, 0});
            }
            PlateMap& p = plates[at->second];
            p.cells[{row, column}] = v;
            // A plate's extent is the largest row and column seen on it.
            p.rows = std::max(p.rows, row);
            p.columns = std::max(p.columns, column);
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    // Rounds up: 4 plates at 3 per row give 2 rows of maps.
    const int map_rows = static_cast<int>((plates.size() + MAPS_PER_ROW - 1) / MAPS_PER_ROW);
    const int height = HEADER + HISTOGRAM_HEIGHT + map_rows * MAP_HEIGHT;
    const double hist_h = static_cast<double>(HISTOGRAM_HEIGHT) / height;
    for (std::size_t k = 0; k < d.keys.size(); ++k) {
        if (d.keys[k].empty()) continue;
        const double w = 1.0 / static_cast<double>(HISTOGRAMS);
        // Each histogram takes a third of the width by its place, so an empty place leaves a gap.
        // Its bottom sits HEADER + HISTOGRAM_HEIGHT from the top of the page.
        draw << "    set origin " << num(w * static_cast<double>(k)) << ", "
             << num(1.0 - (HEADER + static_cast<double>(HISTOGRAM_HEIGHT)) / height)
             << "\n    set size " << num(w) << ", " << num(hist_h) << "\n    set title "
             << gnuplot_string(shown(titles[k])) << "\n    set xlabel "
             << gnuplot_string(shown("log10 " + d.labels[k]))
             << "\n    set ylabel 'groups'\n    set style fill solid 0.6 border lc rgb '#0072B2'\n"
                "    plot $histogram"
             << k + 1 << " using 1:2 with boxes lc rgb '#0072B2' notitle\n";
    }
    if (!plates.empty()) {
        draw << "    set xlabel 'column'\n    set ylabel 'row'\n    unset grid\n";
        // Without any finite value no colour range is set. When every value is equal, the range is
        // widened by 1 so that it is not empty.
        if (std::isfinite(low)) {
            const double top = high > low ? high : low + 1.0;
            draw << "    set cbrange [" << num(low) << ":" << num(top) << "]\n";
        }
        draw << "    set cblabel " << gnuplot_string(shown("log10 " + d.labels[mapped])) << "\n";
    }
    for (std::size_t p = 0; p < plates.size(); ++p) {
        PlateMap& map = plates[p];
        // Pads to the smallest standard plate that holds the wells. For example, row 10 and column
        // 5 give 16 × 24. An extent beyond 32 × 48 is kept as it is.
        for (const auto& plate : PLATES)
            if (map.rows <= plate[0] && map.columns <= plate[1]) {
                map.rows = plate[0];
                map.columns = plate[1];
                break;
            }
        data << "$plate" << p + 1 << " << EOD\n";
        // Every cell of the padded plate is written as column, row, value, with NaN where no well
        // was mapped.
        for (int r = 1; r <= map.rows; ++r)
            for (int c = 1; c <= map.columns; ++c) {
                const auto at = map.cells.find({r, c});
                data << c << " " << r << " " << num(at == map.cells.end() ? NAN : at->second)
                     << "\n";
            }
        data << "EOD\n";
        std::string ytics;
        // Beyond 16 rows only every other row is labelled.
        const int step = map.rows > 16 ? 2 : 1;
        for (int r = 1; r <= map.rows; r += step)
            ytics +=
                (ytics.empty() ? "" : ", ") + gnuplot_string(row_name(r)) + " " + std::to_string(r);
        const double w = 1.0 / MAPS_PER_ROW;
        // Map p sits in row p / 3, counted from the top. For example, p = 4 on a page 1060 high
        // gives 1 - (380 + 2 × 340) / 1060 = 0.
        const double bottom = 1.0 - (HEADER + HISTOGRAM_HEIGHT +
                                     static_cast<double>(p / MAPS_PER_ROW + 1) * MAP_HEIGHT) /
                                        height;
        draw << "    set origin " << num(w * static_cast<double>(p % MAPS_PER_ROW)) << ", "
             << num(bottom) << "\n    set size " << num(w) << ", "
             << num(static_cast<double>(MAP_HEIGHT) / height) << "\n    set title "
             << gnuplot_string(shown(map.plate.empty() ? "the plate" : "plate " + map.plate))
             << "\n    set xrange [0.5:" << map.columns << ".5]\n    set yrange [" << map.rows
             << ".5:0.5]\n    set ytics (" << ytics << ")\n    set xtics 1, "
             << (map.columns > 12 ? 2 : 1) << "\n    plot $plate" << p + 1
             << " using 1:2:3 with image notitle\n"
                "    set xrange [*:*]\n    set yrange [*:*]\n    set ytics autofreq\n"
                "    set xtics autofreq\n";
    }
    // The file is opened only after all the text has been built.
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "# The groups' constants at a glance: histograms of log10 of each constant the data\n"
           "# determine (bounds and constants not determined are counted in the titles), and a\n"
           "# map per plate of log10 "
        << (d.keys.size() > mapped ? d.labels[mapped] : std::string("the rate"))
        << " by well (blank: no value).\n";
    if (left_out > 0) out << "# Plates beyond the first " << MOST_PLATES << " are not mapped.\n";
    out << "# Run it where the report ran:  gnuplot <this file>\n"
           "reset\nset encoding utf8\n"
           "if (!exists(\"output_prefix\")) output_prefix = "
        << gnuplot_string(prefix + ".summary") << "\nformats = 'svg png'\nwidth = " << WIDTH
        << "\nheight = " << height << "\n\n# ---- Data ----\n"
        << data.str()
        << "\n# ---- Drawing ----\n"
           "set palette defined (0 '#440154', 0.25 '#3b528b', 0.5 '#21918c', 0.75 '#5ec962', "
           "1 '#fde725')\n"
           "do for [format in formats] {\n"
           "    if (format eq 'svg') { set terminal svg size width, height font 'Sans,10' "
           "noenhanced background rgb 'white' }\n"
           "    if (format eq 'png') { set terminal pngcairo size width, height font 'Sans,10' "
           "noenhanced background rgb 'white' }\n"
           "    set output output_prefix . '.' . format\n"
           "    set multiplot title "
        << gnuplot_string(shown(title)) << " font ',13'\n"
        << "    set grid lc rgb '#e0e0e0'\n    unset key\n"
        << draw.str() << "    unset multiplot\n    set output\n}\n";
    // The stream is checked after closing, so a failure to flush the last bytes also gives false.
    out.close();
    return static_cast<bool>(out);
}
