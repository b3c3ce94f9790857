// velkor-rates: each curve's initial rate by three methods, the secondary fit of the rates
// against the substrate by every law, ranked by AICc, and a verdict on each curve and on the
// design.
//
//   exit 0  rates were taken (whatever the fits could determine)
//        1  an output file could not be written
//        2  a bad command line, an input that cannot be read, or no curve with two points to
//           take a rate of (the reason on standard error)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "analysis/rate_curves.h"
#include "analysis/rates_conversion.h"
#include "experiment/curves_model.h"
#include "outputs/gnuplot_process.h"
#include "outputs/pending_files.h"
#include "problem/problem_curves.h"
#include "rates/rates_figure.h"
#include "rates/rates_json.h"
#include "rates/rates_options.h"
#include "rates/rates_summary.h"
#include "rates/rates_table.h"
#include "statistics/parallel.h"
#include "text/number_text.h"
#include "version/program_version.h"

namespace {

const char* const PROGRAM = "velkor-rates";

int fail(int status, const std::string& reason) {
    std::cerr << PROGRAM << ": " << reason << std::endl;
    return status;
}

// The reader would print its own complaints about a file it cannot open: the file system is
// asked first, so that the refusal is one line.
bool readable_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

// The problem as the companions read it: every curve with every point.
// The rates take every read, so the fit programs' engine need not say which it compares.
bool read_rates_problem(const std::string& file, std::vector<MeasuredCurve>& curves) {
    ReadProblem problem;
    read_problem(file, problem);
    if (!problem.reading.opened) return false;
    curves = measured_curves(problem.curves, problem.reading.plot_names);
    for (MeasuredCurve& c : curves)
        c.compared.assign(c.time.size(), true);
    return true;
}

// The import's description of the experiment beside the parameter file, where there is one.
// Throws formats::InputError where it cannot be read.
std::optional<ExperimentDescription> experiment_beside(const std::string& parameter_file) {
    const std::string path =
        (std::filesystem::path(parameter_file).parent_path() / EXPERIMENT_FILE).string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return read_experiment(text.str(), path);
}

std::string window_words(const RatesOptions& o) {
    if (o.window)
        return "the window " + significant(o.window->from, 6) + " .. " +
               significant(o.window->to, 6);
    if (o.first) return "the first " + std::to_string(*o.first) + " points";
    return "automatic windows";
}

bool some_curve_has_two_points(const std::vector<RateCurve>& curves) {
    for (const RateCurve& c : curves) {
        int used = 0;
        for (const std::string& why : c.left_out)
            used += why.empty() ? 1 : 0;
        if (used >= 2) return true;
    }
    return false;
}

// A picture being drawn: its script, where its images go, what it shows.
struct Drawing {
    FigureRenderer& renderer;
    std::string script, prefix, what;
};

// Images are drawn under temporary names and renamed once both formats are complete; those
// of an earlier run are removed first, so that none passes for this run's.
void render(const std::vector<Drawing>& pictures) {
    for (const Drawing& p : pictures) {
        std::remove((p.prefix + ".svg").c_str());
        std::remove((p.prefix + ".png").c_str());
        if (p.renderer.available())
            p.renderer.send(p.script, p.prefix + ".partial-" + std::to_string(getpid()));
    }
    for (const Drawing& p : pictures) {
        if (!p.renderer.available()) {
            std::cout << "gnuplot is not installed: render the picture with `gnuplot " << p.script
                      << "` (Debian package gnuplot-nox)" << std::endl;
            continue;
        }
        const std::string drawn = p.prefix + ".partial-" + std::to_string(getpid());
        const bool rendered =
            p.renderer.finish_render() &&
            std::rename((drawn + ".svg").c_str(), (p.prefix + ".svg").c_str()) == 0 &&
            std::rename((drawn + ".png").c_str(), (p.prefix + ".png").c_str()) == 0;
        std::remove((drawn + ".svg").c_str());
        std::remove((drawn + ".png").c_str());
        if (rendered) {
            std::cout << "picture: " << p.prefix << ".svg, " << p.prefix << ".png (" << p.what
                      << ")" << std::endl;
            continue;
        }
        std::remove((p.prefix + ".svg").c_str());
        std::cout << "gnuplot could not render " << p.script << " (see its messages above)"
                  << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const RatesOptions options = read_rates_options(argc, argv);
    if (!options.error.empty()) {
        fail(2, options.error);
        print_rates_usage(PROGRAM, std::cerr);
        return 2;
    }
    if (options.help) {
        print_rates_usage(PROGRAM, std::cout);
        return 0;
    }
    if (options.version) {
        std::cout << version_line(PROGRAM) << std::endl;
        return 0;
    }
    if (options.parameter_file.empty()) {
        fail(2, "no parameter file given (-f FILE)");
        print_rates_usage(PROGRAM, std::cerr);
        return 2;
    }
    const std::string unreadable = "cannot open the parameter file " + options.parameter_file;
    if (!readable_file(options.parameter_file)) return fail(2, unreadable);
    // gnuplot starts while the rates are taken.
    FigureRenderer rates_renderer, curves_renderer;
    std::vector<MeasuredCurve> measured;
    if (!read_rates_problem(options.parameter_file, measured)) return fail(2, unreadable);

    RatesReport report;
    report.program = PROGRAM;
    report.parameter_file = options.parameter_file;
    report.by = options.by;
    report.window = window_words(options);
    report.all_panels = options.all_panels;
    std::optional<ExperimentDescription> experiment;
    try {
        experiment = experiment_beside(options.parameter_file);
        // Each well its own group needs no description: a curve is then its file.
        if (!experiment && !options.by.empty() && options.by != EACH_WELL)
            return fail(2, "--by needs the experiment's description " +
                               std::string(EXPERIMENT_FILE) +
                               ", which velkor-import writes beside the parameter file");
        report.time_unit = !options.time_unit.empty() ? options.time_unit
                           : experiment               ? experiment->time.name
                                                      : "";
        report.conc_unit = !options.conc_unit.empty() ? options.conc_unit
                           : experiment               ? experiment->concentration.name
                                                      : "";
        report.enzyme_converted =
            experiment && experiment->enzyme.known() && experiment->concentration.known();
        report.curves = rate_curves(measured, experiment ? &*experiment : nullptr, options.by);
        choose_points(report.curves,
                      {options.window, options.first, options.exclusions, options.max_signal});
    } catch (const formats::InputError& e) {
        return fail(2, e.what());
    }
    if (!some_curve_has_two_points(report.curves))
        return fail(2, "no curve has two points to take a rate of");
    RatesChoices choices = options.choices;
    choices.threads = worker_count();
    report.analysis = analyse_rates(report.curves, choices, report.conc_unit);
    if (experiment)
        carry_rates_conversion(report.analysis, report.curves, *experiment,
                               options.calibration_exact);

    const std::string& prefix = options.prefix;
    PendingFiles files;
    const std::string json = files.add(prefix + ".json"), tsv = files.add(prefix + ".tsv"),
                      gp = files.add(prefix + ".gp"), curves_gp = files.add(prefix + ".curves.gp");
    std::string failed;
    if (!write_rates_json(report, json) || !write_rates_table(report, tsv) ||
        !write_rates_figure(report, prefix, gp) ||
        !write_curves_figure(report, prefix, curves_gp) || !files.commit(failed))
        return fail(1, "cannot write " + (failed.empty() ? prefix + ".*" : failed) + ": " +
                           std::strerror(errno));
    print_rates_summary(report, prefix, std::cout);
    render({{rates_renderer, prefix + ".gp", prefix, "the rates against S and the laws"},
            {curves_renderer, prefix + ".curves.gp", prefix + ".curves",
             "each curve and the points its rate was taken from"}});
    return 0;
}
