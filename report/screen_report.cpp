/*
 * Runs a grouped report: screen_input turns the analysis input into groups, and fit_screen fits
 * them and calls back once per finished group. The callback advances the progress line, writes the
 * group's row and JSON line, counts made and converged fits, tallies each column's constant, and
 * keeps each group's well and constants for the picture. After the fitting, report_screen closes
 * the files, prints a summary with each constant's median and quartiles, and draws the summary
 * figure where pictures are asked for. It returns 2 for unusable input, 1 where a file cannot be
 * written, and 0 otherwise.
 */
#include "report/screen_report.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <utility>

#include "analysis/group_screen.h"
#include "formats/dataset.h"
#include "report/screen_figure.h"
#include "report/screen_output.h"
#include "text/number_text.h"

namespace {

// Lines of the choice of points' left-outs said, at the most; the rest are counted.
constexpr std::size_t LEFT_OUT_SAID = 3;

// "fitting groups 1234/100000 (12 %)" on one line of a terminal, redrawn at each new percent.
class Progress {
  public:
    // The progress line is shown only when standard error is a terminal, so redirected output gets
    // no carriage-return lines.
    explicit Progress(long long total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    void step() {
        ++done_;
        // Integer percent: 1234 of 100000 gives 1. A total of 0 counts as 100.
        const long long percent = total_ > 0 ? 100 * done_ / total_ : 100;
        // done_ advances even when nothing is shown, and the line is redrawn only when the percent
        // changes.
        if (!shown_ || percent == last_) return;
        last_ = percent;
        std::cerr << "\rfitting groups " << done_ << "/" << total_ << " (" << percent << " %)"
                  << std::flush;
    }
    ~Progress() {
        // A newline ends the carriage-return line, but only where something was drawn.
        if (shown_ && last_ >= 0) std::cerr << std::endl;
    }

  private:
    long long total_, done_ = 0, last_ = -1;
    bool shown_;
};

// A constant over the groups: how many the data determine, bound, or leave undetermined, and
// the median and quartiles of the values.
struct ConstantTally {
    std::string name, unit;
    std::vector<double> values;
    long long bounds = 0, undetermined = 0;
};

// Nearest rank, rounded. For 5 values at q = 0.25, 0.25 × 4 + 0.5 = 1.5 gives k = 1. v must not be
// empty, and it is reordered in place.
double quantile(std::vector<double>& v, double q) {
    const std::size_t k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

std::string tally_line(ConstantTally& t) {
    const std::string unit = t.unit.empty() ? "" : " " + t.unit;
    std::string line = "  " + t.name + ": " + std::to_string(t.values.size()) + " values";
    if (!t.values.empty()) {
        // Each call reorders the values, but nth_element finds the k-th smallest whatever the
        // order left by an earlier call, so the three calls don't disturb one another.
        const double q1 = quantile(t.values, 0.25), q3 = quantile(t.values, 0.75);
        line += " (median " + significant(quantile(t.values, 0.5), 4) + unit + ", middle half " +
                significant(q1, 4) + " .. " + significant(q3, 4) + ")";
    }
    return line + ", " + std::to_string(t.bounds) + " bounds, " + std::to_string(t.undetermined) +
           " not determined";
}

}  // namespace

int report_screen(const ReportOptions& options, AnalysisInput input, int threads,
                  const std::string& program) {
    // The path is copied now, because input is moved into screen_input below.
    const std::string parameter_file = input.parameter_file;
    ScreenInput screen;
    try {
        screen = screen_input(std::move(input));
    } catch (const formats::InputError& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 2;
    }
    if (screen.model.points() == 0) {
        std::cerr << program << ": no point of any curve is compared, so nothing can be fitted"
                  << std::endl;
        return 2;
    }
    // columns fixes the order of the header and of the tallies: tallies[k] follows columns[k].
    const std::vector<AnswerConstant> columns = screen_constants(screen);
    ScreenFiles files;
    std::string failed;
    if (!files.open(options.prefix, columns, failed)) {
        std::cerr << program << ": cannot write " << failed << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    std::vector<ConstantTally> tallies;
    for (const AnswerConstant& c : columns)
        tallies.push_back({c.name, c.unit, {}, 0, 0});
    std::vector<SummaryGroup> drawn;
    ScreenCounts counts;
    long long made = 0, converged = 0;
    bool written = true;
    std::string write_failure;
    {
        Progress progress(static_cast<long long>(screen.model.groups.size()));
        fit_screen(screen, {threads, &counts, {}}, [&](const ScreenGroup& g) {
            progress.step();
            // After the first failed write, no more writes are tried, but the fitting goes on.
            // errno is read at once, before anything else can change it.
            if (written && !files.write(g, write_failure)) {
                written = false;
                write_failure += std::string(": ") + std::strerror(errno);
            }
            made += g.made ? 1 : 0;
            converged += g.converged ? 1 : 0;
            // Constants are matched by key as in the table's rows. A missing constant counts as
            // undetermined.
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const AnswerConstant* c = nullptr;
                for (const AnswerConstant& mine : g.constants)
                    if (mine.key == columns[k].key) c = &mine;
                const Estimate e = c != nullptr ? c->result.estimate : Estimate::NOT_DETERMINED;
                if (e == Estimate::VALUE)
                    tallies[k].values.push_back(c->result.value);
                else if (e == Estimate::BELOW || e == Estimate::ABOVE)
                    ++tallies[k].bounds;
                else
                    ++tallies[k].undetermined;
            }
            // Each group is kept with the single well it reports, for the figure.
            if (options.pictures) drawn.push_back({{{g.plate, g.well}}, g.constants});
        });
    }
    // A failure on close is reported only where no write failed before, so the first cause is the
    // one shown.
    if (!files.close(failed) && written) {
        written = false;
        write_failure = failed + ": " + std::strerror(errno);
    }
    if (!written) {
        std::cerr << program << ": cannot write " << write_failure << std::endl;
        return 1;
    }
    std::cout << program << " of " << parameter_file << ": each group fitted on its own (--by "
              << options.by << "), " << screen.model.groups.size() << " groups of "
              << screen.model.curves.size() << " curves, " << counts.points << " points compared"
              << std::endl;
    std::cout << "  fits made " << made << ", converged " << converged << ", failed "
              << counts.failed << std::endl;
    for (ConstantTally& t : tallies)
        std::cout << tally_line(t) << std::endl;
    // At most LEFT_OUT_SAID lines are shown, and the rest are counted. For example, 5 lines show 3
    // and then "and 2 more".
    for (std::size_t k = 0; k < screen.left_out.size() && k < LEFT_OUT_SAID; ++k)
        std::cout << "  " << screen.left_out[k] << std::endl;
    if (screen.left_out.size() > LEFT_OUT_SAID)
        std::cout << "  and " << screen.left_out.size() - LEFT_OUT_SAID
                  << " more lines of points left out by the choice of points" << std::endl;
    std::cout << "files: " << files.table_path() << ", " << files.lines_path()
              << " (a line per group, written as each was fitted)" << std::endl;
    if (!options.pictures) {
        std::cout << "no picture drawn (--pictures draws " << options.prefix << ".summary.svg)"
                  << std::endl;
        return 0;
    }
    const std::string script = options.prefix + ".summary.gp";
    // The title gives the program, the parameter file, the number of groups kept and the grouping.
    if (!write_summary_figure(drawn,
                              program + ": " + parameter_file + ", " +
                                  std::to_string(drawn.size()) + " groups (--by " + options.by +
                                  ")",
                              options.prefix, script)) {
        std::cerr << program << ": cannot write " << script << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    return 0;
}
