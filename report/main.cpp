// The fit report: the fit that the fit program makes, with what it leaves unsaid.
//
//   exit 0  a fit was made (warnings or not)
//        1  an output file could not be written
//        2  nothing can be fitted: no parameter file read, or no point compared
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
#include <string>
#include <utility>
#include <vector>

#include "outputs/gnuplot_process.h"
#include "outputs/pending_files.h"
#include "report/enzymeml_output.h"
#include "report/experiment_output.h"
#include "report/figure_layout.h"
#include "report/figure_script.h"
#include "report/free_only.h"
#include "report/group_figure.h"
#include "report/json_output.h"
#include "report/law_json.h"
#include "report/report_options.h"
#include "report/report_run.h"
#include "report/screen_figure.h"
#include "report/screen_report.h"
#include "report/summary.h"
#include "report/table_output.h"
#include "statistics/parallel.h"
#include "version/program_version.h"

namespace {

const char* const PROGRAM = VELKOR_PROGRAM "-report";

// A parameter file the reader could not open would make it print its own complaint; this
// asks the file system instead of opening the file a second time.
bool readable_file(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

int nothing_to_fit(const std::string& reason) {
    std::cerr << PROGRAM << ": " << reason << std::endl;
    return 2;
}

int bad_command_line(const std::string& reason) {
    std::cerr << PROGRAM << ": " << reason << std::endl;
    print_report_usage(PROGRAM, std::cerr);
    return 2;
}

// The groups of the answer for the summary picture, each with its curves' wells.
std::vector<SummaryGroup> summary_groups(const Analysis& report) {
    std::vector<SummaryGroup> groups;
    const Model& m = report.experiment_model;
    for (std::size_t g = 0; g < report.answer.groups.size(); ++g) {
        SummaryGroup s;
        s.constants = report.answer.groups[g].constants;
        if (g < m.group_curves.size() && report.experiment)
            for (int c : m.group_curves[g]) {
                const CurveRecord* record = report.experiment->curve(m.curves[c].name);
                if (record != nullptr) s.wells.push_back({record->plate, record->well});
            }
        groups.push_back(std::move(s));
    }
    return groups;
}

// PREFIX.json, .tsv and .gp, all or none; the reason of a failure on standard error.
// `enzymeml`: the document for PREFIX.enzymeml.json, none when empty.
bool write_outputs(const Analysis& report, const FigureLayout& layout, const std::string& prefix,
                   const std::string& enzymeml) {
    PendingFiles files;
    std::vector<std::string> names = {prefix + ".json", prefix + ".tsv", prefix + ".constants.tsv",
                                      prefix + ".gp"};
    if (!enzymeml.empty()) names.push_back(prefix + ".enzymeml.json");
    if (draws_groups(report)) {
        names.push_back(prefix + ".groups.gp");
        names.push_back(prefix + ".summary.gp");
    }
    const int count = static_cast<int>(names.size());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(files.add(name));
    std::vector<bool> written = {write_report_json(report, paths[0]),
                                 write_point_table(report, paths[1]),
                                 write_constants_table(report, paths[2]),
                                 write_figure_script(report, layout, prefix, paths[3])};
    for (int i = 4; i < count; ++i) {
        if (names[i] == prefix + ".groups.gp") {
            written.push_back(write_group_figure(report, prefix, paths[i]));
            continue;
        }
        if (names[i] == prefix + ".summary.gp") {
            written.push_back(write_summary_figure(
                summary_groups(report),
                report.program + ": " + report.parameter_file + ", " +
                    std::to_string(report.answer.groups.size()) + " groups by " + report.choices.by,
                prefix, paths[i]));
            continue;
        }
        std::ofstream out(paths[i], std::ios::binary);
        out << enzymeml;
        out.close();
        written.push_back(static_cast<bool>(out));
    }
    for (int i = 0; i < count; ++i) {
        if (!written[i]) {
            std::cerr << PROGRAM << ": cannot write " << names[i] << ": " << std::strerror(errno)
                      << std::endl;
            return false;
        }
    }
    std::string failed;
    if (files.commit(failed)) return true;
    std::cerr << PROGRAM << ": cannot write " << failed << ": " << std::strerror(errno)
              << std::endl;
    return false;
}

// A picture being drawn: its script, where its images go, what it shows.
struct Drawing {
    FigureRenderer& renderer;
    std::string script, prefix, what;
};

std::string drawn_prefix(const Drawing& p) {
    return p.prefix + ".partial-" + std::to_string(getpid());
}

// The images are rendered under temporary names too and renamed once both are complete;
// images of an earlier run are removed first, so that none passes for this run's. Every
// picture is handed to its gnuplot before any is waited for: they are drawn at once.
void render(const std::vector<Drawing>& pictures) {
    for (const Drawing& p : pictures) {
        std::remove((p.prefix + ".svg").c_str());
        std::remove((p.prefix + ".png").c_str());
        if (p.renderer.available()) p.renderer.send(p.script, drawn_prefix(p));
    }
    for (const Drawing& p : pictures) {
        const std::string svg = p.prefix + ".svg", png = p.prefix + ".png";
        if (!p.renderer.available()) {
            std::cout << "gnuplot is not installed: render the picture with `gnuplot " << p.script
                      << "` (Debian package gnuplot-nox)" << std::endl;
            continue;
        }
        const std::string drawn = drawn_prefix(p);
        const bool rendered = p.renderer.finish_render() &&
                              std::rename((drawn + ".svg").c_str(), svg.c_str()) == 0 &&
                              std::rename((drawn + ".png").c_str(), png.c_str()) == 0;
        std::remove((drawn + ".svg").c_str());
        std::remove((drawn + ".png").c_str());
        if (rendered) {
            std::cout << "picture: " << svg << ", " << png << " (" << p.what << ")" << std::endl;
            continue;
        }
        std::remove(svg.c_str());
        std::cout << "gnuplot could not render " << p.script << " (see its messages above)"
                  << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const ReportOptions options = read_report_options(argc, argv);
    if (!options.error.empty()) return bad_command_line(options.error);
    if (options.help) {
        print_report_usage(PROGRAM, std::cout);
        return 0;
    }
    if (options.version) {
        std::cout << version_line(PROGRAM) << std::endl;
        return 0;
    }
    if (options.law) {
        std::cout << law_json(VELKOR_PROGRAM, program_law()).dump(2) << std::endl;
        return 0;
    }
    if (options.parameter_file.empty())
        return bad_command_line("no parameter file given (-f FILE)");
    if (!readable_file(options.parameter_file))
        return nothing_to_fit("cannot open the parameter file " + options.parameter_file);

    const AnalysisContext context{worker_count()};
    ReportProblem problem;
    std::string error;
    if (options.free_only) {
        if (!read_report_problem(options, argv[0], problem, error)) return nothing_to_fit(error);
        try {
            return report_free_fit_only(analyse_free_fit(problem, context), options.prefix);
        } catch (const formats::InputError& e) {
            return nothing_to_fit(e.what());
        }
    }

    if (options.by == EACH_WELL) {
        if (!read_report_problem(options, argv[0], problem, error)) return nothing_to_fit(error);
        // A screen needs only the curves as the analysis takes them: the records go.
        std::vector<ReadCurve>().swap(problem.read.curves);
        const int status =
            report_screen(options, std::move(problem.input), context.threads, PROGRAM);
        if (status != 0 || !options.pictures) return status;
        FigureRenderer renderer;
        render({{renderer, options.prefix + ".summary.gp", options.prefix + ".summary",
                 "the groups' constants: their distributions and the plates' maps"}});
        return 0;
    }

    FigureRenderer renderer;  // gnuplot starts while the fit runs
    if (!read_report_problem(options, argv[0], problem, error)) return nothing_to_fit(error);
    std::optional<const Analysis> analysed;
    try {
        analysed.emplace(analyse_report(problem, context));
    } catch (const formats::InputError& e) {
        return nothing_to_fit(e.what());
    }
    const Analysis& report = *analysed;
    if (report.points_compared == 0 && report.model.points() == 0) {
        print_warnings(report);
        return nothing_to_fit("no point of any curve is compared, so nothing can be fitted");
    }
    const FigureLayout layout = choose_layout(report, options.picture);
    std::string enzymeml, enzymeml_error;
    if (!options.enzymeml.empty() &&
        !enzymeml_document(report, options.enzymeml, options.parameter_file, enzymeml,
                           enzymeml_error))
        return nothing_to_fit(enzymeml_error);
    if (!write_outputs(report, layout, options.prefix, enzymeml)) return 1;
    print_summary(report);
    std::vector<Drawing> pictures = {
        {renderer, options.prefix + ".gp", options.prefix, described(layout)}};
    std::optional<FigureRenderer> groups, summary;
    if (draws_groups(report)) {
        groups.emplace();
        pictures.push_back({*groups, options.prefix + ".groups.gp", options.prefix + ".groups",
                            "the experiment's fit, one panel per " + report.choices.by});
        summary.emplace();
        pictures.push_back({*summary, options.prefix + ".summary.gp", options.prefix + ".summary",
                            "the groups' constants: their distributions and the plates' maps"});
    }
    render(pictures);
    return 0;
}
