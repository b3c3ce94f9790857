// The comparison of rate laws: one problem fitted with every law of the program table that
// can describe a falling substrate, every constant free, ranked by AICc.
//
// Every law is fitted here, side by side on the machine's cores, by the model engine.
//
//   exit 0  the laws were compared
//        1  an output file could not be written
//        2  a bad command line, or nothing to compare (the reason on standard error)
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "analysis/comparison.h"
#include "analysis/law_fits.h"
#include "analysis/point_options.h"
#include "analysis/third_constant.h"
#include "compare/compare_figure.h"
#include "compare/compare_outputs.h"
#include "mechanism/mechanism_library.h"
#include "mechanism/mechanism_reader.h"
#include "options/strict_command_line.h"
#include "outputs/gnuplot_process.h"
#include "outputs/pending_files.h"
#include "problem/problem_curves.h"
#include "statistics/parallel.h"
#include "text/number_text.h"
#include "version/program_version.h"

namespace {

const char* const PROGRAM = "velkor-compare";

struct LawInfo {
    std::string program;
    const Law* law;
    std::string third_option;  // the option that gives its third constant's range, or ""
};

// Prints the reason after the program's name and hands back the status, so a caller can return
// fail(2, ...) in one step.
int fail(int status, const std::string& reason) {
    std::cerr << PROGRAM << ": " << reason << std::endl;
    return status;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The programs compared and their laws, "program=law_id,...", from the program table.
std::vector<LawInfo> compared_laws() {
    std::vector<LawInfo> laws;
    std::istringstream pairs(VELKOR_COMPARED);
    for (std::string pair; std::getline(pairs, pair, ',');) {
        // Each entry splits at its first '='. An entry whose law id law_with_id does not know is
        // dropped. A law with more than two constants gets an option named by its third constant's
        // name in lower case.
        const std::size_t equals = pair.find('=');
        LawInfo info{pair.substr(0, equals), law_with_id(pair.substr(equals + 1)), ""};
        if (info.law == nullptr) continue;
        if (info.law->constants.size() > 2) info.third_option = lower(info.law->constants[2].name);
        laws.push_back(info);
    }
    return laws;
}

void usage(std::ostream& out, const std::vector<LawInfo>& laws) {
    out << "Usage: " << PROGRAM << " -f PARAMETER_FILE [-o PREFIX] [options]" << std::endl;
    const char* const lines[] = {
        "",
        "Fits the problem of a velkor parameter file with every rate law, every constant free,",
        "on exact curves, ranks the laws by AICc and says which one the data support.",
        "",
        "  -f, --file FILE     the parameter file, as for the fit program",
        "  -o, --output PREFIX the files' names: PREFIX.json, .tsv, .gp, .svg, .png (compare)",
        "  --time-unit U       the times' unit on the axes (default: the import's, or none)",
        "  --conc-unit U       the concentrations' unit on the axes (likewise)",
        "  --fit-s0            each law also with each curve's S0 fitted",
        "  --baseline          each law also with each curve's offset of the signal fitted",
        "  --dead-time         each law also with a shared time to the first read fitted",
        "  --mechanism M,...   mechanisms ranked beside the laws: files, or shipped ones'",
        "                      names (competitive, mixed, ...); docs/09-mechanisms.md",
    };
    for (const char* line : lines)
        out << line << std::endl;
    for (const std::string& line : point_options_usage())
        out << line << std::endl;
    for (const LawInfo& l : laws)
        if (!l.third_option.empty()) {
            std::string option = "  --" + l.third_option + " MIN,MAX";
            // Padding to 22 columns puts the description in the same column as the fixed lines
            // above, as in "  -f, --file FILE     ".
            option.resize(22, ' ');
            out << option << "the range of " << l.program << "'s " << l.law->constants[2].name
                << " (default: from the curves)" << std::endl;
        }
    const char* const end[] = {
        "  -h, --help          this text",
        "  --version           the version and the commit it was built from",
        "",
        "Exit status: 0 compared, 1 an output could not be written, 2 bad command line or",
        "nothing to compare. Manual: docs/04-rate-laws.md.",
    };
    for (const char* line : end)
        out << line << std::endl;
}

// The reader would print its own complaints about a parameter file it cannot open; this asks
// the file system first, so that the refusal is one line.
bool readable_file(const std::string& path) {
    // A path counts as readable only when it exists, is not a directory and the process may read
    // it. Any one failing becomes the single "cannot open" line in main.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

// The import's description of the experiment beside the parameter file, where there is one.
std::optional<ExperimentDescription> experiment_beside(const std::string& parameter_file) {
    // The description is looked for under EXPERIMENT_FILE in the parameter file's own directory. A
    // file that cannot be opened means there is no description, not an error.
    const std::string path =
        (std::filesystem::path(parameter_file).parent_path() / EXPERIMENT_FILE).string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // The whole file is read into memory before parsing, and the path goes along so
    // read_experiment can name it.
    return read_experiment(text.str(), path);
}

// The problem as velkor reads it (Km and Vmax), silently, with the points it compares.
bool read_compared_problem(const std::string& file, std::vector<MeasuredCurve>& curves,
                           ConstantRanges& ranges) {
    ReadProblem problem;
    read_problem(file, problem);
    // Only a file the reader could not open fails here. readable_file has already been asked, so
    // this is the case the reader itself refuses.
    if (!problem.reading.opened) return false;
    curves = measured_curves(problem.curves, problem.reading.plot_names);
    ranges = constant_ranges(problem.constants);
    return true;
}

// The mechanisms of --mechanism (names separated by commas), read, after the laws; the reason
// where one cannot be.
std::string add_mechanisms(const StrictCommandLine& line, const std::string& program,
                           std::vector<LawToFit>& to_fit) {
    if (!line.given("mechanism")) return "";
    std::istringstream names(line.value_of("mechanism"));
    int count = 0;
    // Empty names between commas are skipped, so "a,,b" reads two. Only if no name is left does
    // the final check report a missing one.
    for (std::string name; std::getline(names, name, ',');) {
        if (name.empty()) continue;
        const std::string path = mechanism_path(name, program);
        // An unknown name stops at once with the list of mechanisms shipped beside the program, so
        // one bad name fails the whole option.
        if (path.empty()) {
            std::string shipped;
            for (const std::string& s : shipped_mechanisms(program))
                shipped += (shipped.empty() ? "" : ", ") + s;
            return "--mechanism: no file '" + name + "', nor a shipped mechanism of that name (" +
                   (shipped.empty() ? "none shipped beside the program" : shipped) + ")";
        }
        try {
            // A mechanism goes in with no law and an empty third range, and its own name stands as
            // its program in the ranking.
            LawToFit fit{name, nullptr, Range{},
                         std::make_shared<const Mechanism>(read_mechanism_file(path))};
            to_fit.push_back(fit);
        } catch (const formats::InputError& e) {
            return e.what();
        }
        ++count;
    }
    return count == 0 ? "option --mechanism needs a mechanism file, or a shipped one's name" : "";
}

void render(const std::string& prefix) {
    FigureRenderer renderer;
    if (!renderer.available()) {
        std::cout << "gnuplot is not installed: render the picture with `gnuplot " << prefix
                  << ".gp`" << std::endl;
        return;
    }
    // gnuplot draws into names carrying this process's id. The results are renamed onto PREFIX.svg
    // and PREFIX.png only if rendering succeeded, so a failed render leaves earlier pictures
    // untouched. The temporary files are removed either way.
    const std::string drawn = prefix + ".partial-" + std::to_string(getpid());
    const bool rendered = renderer.render(prefix + ".gp", drawn) &&
                          std::rename((drawn + ".svg").c_str(), (prefix + ".svg").c_str()) == 0 &&
                          std::rename((drawn + ".png").c_str(), (prefix + ".png").c_str()) == 0;
    std::remove((drawn + ".svg").c_str());
    std::remove((drawn + ".png").c_str());
    // A picture that cannot be drawn is only reported. The exit status stays 0, since the data
    // files are already written by then.
    std::cout << (rendered ? "picture: " + prefix + ".svg, " + prefix + ".png"
                           : "gnuplot could not render " + prefix + ".gp")
              << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    // The laws are read before the command line is set up, since each law with a third constant
    // adds its own option.
    const std::vector<LawInfo> laws = compared_laws();
    StrictCommandLine line;
    line.flag("help", 'h');
    line.flag("version");
    line.value("file", 'f');
    line.value("output", 'o');
    line.value("time-unit");
    line.value("conc-unit");
    line.flag("fit-s0");
    line.flag("baseline");
    line.flag("dead-time");
    line.value("mechanism");
    add_point_options(line);
    for (const LawInfo& l : laws)
        if (!l.third_option.empty()) line.value(l.third_option);
    std::string error;
    // A parse error prints the reason and then the usage, both on standard error, and exits with
    // status 2.
    if (!line.parse(argc, argv, error)) {
        fail(2, error);
        usage(std::cerr, laws);
        return 2;
    }
    // Help wins over --version when both are given. Both win over every check below, even a
    // missing -f.
    if (line.given("help")) {
        usage(std::cout, laws);
        return 0;
    }
    if (line.given("version")) {
        std::cout << version_line(PROGRAM) << std::endl;
        return 0;
    }
    PointChoices points;
    const std::string point_error = read_point_options(line, points);
    if (!point_error.empty()) {
        fail(2, point_error);
        usage(std::cerr, laws);
        return 2;
    }
    Comparison c;
    c.parameter_file = line.value_of("file");
    c.time_unit = line.value_of("time-unit");
    c.conc_unit = line.value_of("conc-unit");
    // Without -o the outputs are compare.json, compare.tsv and so on. An explicitly empty prefix
    // is refused.
    const std::string prefix = line.value_of("output", "compare");
    if (c.parameter_file.empty() || prefix.empty()) {
        fail(2, c.parameter_file.empty() ? "no parameter file given (-f FILE)"
                                         : "option --output needs a prefix");
        usage(std::cerr, laws);
        return 2;
    }
    const std::string unreadable = "cannot open the parameter file " + c.parameter_file;
    // Both checks give the same message, so a file the system refuses and one the reader cannot
    // open look alike to the user.
    if (!readable_file(c.parameter_file)) return fail(2, unreadable);
    std::vector<MeasuredCurve> curves;
    ConstantRanges ranges;
    if (!read_compared_problem(c.parameter_file, curves, ranges)) return fail(2, unreadable);

    const std::vector<CurveExtent> extents = curve_extents(curves);
    std::vector<LawToFit> to_fit;
    for (const LawInfo& l : laws) {
        LawToFit fit{l.program, l.law, Range{}};
        if (!l.third_option.empty()) {
            // A range given on the command line takes precedence. Otherwise the range is derived
            // from the curves' extents by the constant's role. Failing either way ends the run
            // with status 2 before anything is fitted.
            const std::string given = line.value_of(l.third_option);
            const ConstantRole role = l.law->constants[2].role;
            if (!given.empty() ? !parse_range(given, fit.third)
                               : !derived_range(role, extents, fit.third))
                return fail(2,
                            given.empty()
                                ? "cannot derive a range for " + l.third_option +
                                      " from the curves: give --" + l.third_option + " MIN,MAX"
                                : "option --" + l.third_option +
                                      " takes MIN,MAX: two numbers, MIN < MAX, whose midpoint is a "
                                      "number too, not '" +
                                      given + "'");
        }
        to_fit.push_back(fit);
    }
    // Mechanisms follow all the laws in the list handed to the fits. argv[0] is passed so that
    // mechanism_path and shipped_mechanisms can look beside the program.
    const std::string mechanism_error = add_mechanisms(line, argv[0], to_fit);
    if (!mechanism_error.empty()) return fail(2, mechanism_error);
    // This count of compared flags only decides whether there is anything to fit. After fitting it
    // is replaced by the best fit's point count, which can differ when the models also take point
    // 0 or every point.
    c.points_compared = 0;
    for (const MeasuredCurve& curve : curves)
        for (bool compared : curve.compared)
            c.points_compared += compared ? 1 : 0;
    if (c.points_compared == 0)
        return fail(2, "no point of any curve is compared, so nothing can be fitted");

    ObservationOptions asked;
    asked.fit_s0 = line.given("fit-s0");
    asked.baseline = line.given("baseline");
    asked.dead_time = line.given("dead-time");
    std::optional<ExperimentDescription> experiment;
    try {
        experiment = experiment_beside(c.parameter_file);
        // Units given on the command line win, and only empty ones are taken from the experiment's
        // description.
        if (experiment && c.time_unit.empty()) c.time_unit = experiment->time.name;
        if (experiment && c.conc_unit.empty()) c.conc_unit = experiment->concentration.name;
        LawFits fits = fit_laws(to_fit, observations_of(asked), curves, ranges,
                                experiment ? &*experiment : nullptr, c.parameter_file,
                                {c.conc_unit, c.time_unit}, points, worker_count());
        c.ranked = std::move(fits.fits);
        c.triage = std::move(fits.triage);
        c.left_out = std::move(fits.left_out);
    } catch (const formats::InputError& e) {
        return fail(2, e.what());
    }
    c.points_compared = c.ranked.front().n;
    c.curves = static_cast<int>(curves.size());
    // rank must come before verdict and warn_about_best, which read the order and the scores it
    // sets.
    rank(c.ranked);
    c.verdict = verdict(c.ranked);
    warn_about_best(c);

    PendingFiles files;
    const std::string json = files.add(prefix + ".json"), tsv = files.add(prefix + ".tsv"),
                      gp = files.add(prefix + ".gp");
    std::string failed;
    // The writers run in turn, and commit runs only after all three succeed. The message names the
    // file that commit reports, or PREFIX.* when it names none, followed by the text of errno.
    if (!write_comparison_json(c, json) || !write_comparison_table(c, tsv) ||
        !write_comparison_figure(c, prefix, gp) || !files.commit(failed))
        return fail(1, "cannot write " + (failed.empty() ? prefix + ".*" : failed) + ": " +
                           std::strerror(errno));
    // The summary is printed only after the files are in place, so a run that exits with 1 prints
    // none.
    print_comparison(c);
    render(prefix);
    return 0;
}
