/*
 * Builds a report's problem from the options and runs its analysis with this program's own fit
 * engine and input checks. read_report_problem reads the parameter file into p.read, fills p.input
 * from those records and the options, and then adds the experiment's description found beside the
 * parameter file and, where one is asked for, a mechanism file. analyse_report and
 * analyse_free_fit take the filled ReportProblem, so read_report_problem must succeed first. The
 * hooks that analyse_report hands to analyse hold p by reference, so p must outlive that call.
 */
#include "report/report_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/input_checks.h"
#include "mechanism/mechanism_library.h"
#include "mechanism/mechanism_reader.h"
#include "program_fit/reproduced_fit.h"

// The id is taken to be in the table: the pointer law_with_id returns is dereferenced as it is.
const Law& program_law() {
    return *law_with_id(VELKOR_LAW_ID);
}

namespace {

// Joins the shipped names with ", " for the error message. For example, {"a", "b"} gives "a, b",
// and an empty list gives the fallback phrase.
std::string shipped_names(const std::string& program) {
    std::string names;
    for (const std::string& name : shipped_mechanisms(program))
        names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "none shipped beside the program" : names;
}

// The experiment's description beside the parameter file, where the import wrote one.
bool read_experiment_beside(const ReportOptions& options, AnalysisInput& in, std::string& error) {
    // The observation choices are copied before the file is looked for, so they hold even on the
    // early return where no description exists.
    in.choices.observation.fit_s0 = options.fit_s0;
    in.choices.observation.baseline = options.baseline;
    in.choices.observation.dead_time = options.dead_time;
    in.choices.observation.fit_factor = options.fit_factor;
    in.choices.by = options.by;
    // The description is looked for only in the parameter file's directory. For a bare file name
    // the parent is empty, so the path is the name alone, relative to the working directory.
    const std::string path =
        (std::filesystem::path(options.parameter_file).parent_path() / EXPERIMENT_FILE).string();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Each well its own group needs no description: a curve is then its file.
        if ((!options.by.empty() && options.by != EACH_WELL) || options.fit_factor) {
            error = "--by and --fit-factor need the experiment's description " + path +
                    ", which velkor-import writes beside the parameter file";
            return false;
        }
        return true;
    }
    std::ostringstream text;
    text << file.rdbuf();
    try {
        // read_experiment gets the whole text and the path, and any InputError it throws becomes
        // the returned reason.
        in.experiment = read_experiment(text.str(), path);
    } catch (const formats::InputError& e) {
        error = e.what();
        return false;
    }
    // The imported units label the axes and the constants unless others were asked for.
    if (in.time_unit.empty()) in.time_unit = in.experiment->time.name;
    if (in.conc_unit.empty()) in.conc_unit = in.experiment->concentration.name;
    return true;
}

}  // namespace

bool read_report_problem(const ReportOptions& options, const std::string& program, ReportProblem& p,
                         std::string& error) {
    // read_problem's outcome is read from p.read.reading.opened; only a file that could not be
    // opened stops the reading here.
    read_problem(options.parameter_file, p.read);
    if (!p.read.reading.opened) {
        error = "cannot open the parameter file " + options.parameter_file;
        return false;
    }
    AnalysisInput& in = p.input;
    in.program = VELKOR_PROGRAM;
    in.law = program_law();
    in.parameter_file = options.parameter_file;
    in.time_unit = options.time_unit;
    in.conc_unit = options.conc_unit;
    in.ranges = constant_ranges(p.read.constants);
    in.curves = measured_curves(p.read.curves, p.read.reading.plot_names);
    in.plot_lines = static_cast<int>(p.read.reading.plot_names.size());
    in.points = options.points;
    in.calibration_exact = options.calibration_exact;
    // This must come after the units are set, because the experiment fills only the units that are
    // still empty.
    if (!read_experiment_beside(options, in, error)) return false;
    if (options.mechanism.empty()) return true;
    // An empty path means the option names neither a readable file nor a mechanism shipped beside
    // `program`.
    const std::string path = mechanism_path(options.mechanism, program);
    if (path.empty()) {
        error = "--mechanism: no file '" + options.mechanism +
                "', nor a shipped mechanism of that "
                "name (" +
                shipped_names(program) + ")";
        return false;
    }
    try {
        // The mechanism is shared and const, so copies of the input, such as the one
        // analyse_free_fit makes, point at one mechanism.
        in.mechanism = std::make_shared<const Mechanism>(read_mechanism_file(path));
    } catch (const formats::InputError& e) {
        error = e.what();
        return false;
    }
    return true;
}

Analysis analyse_report(ReportProblem& p, const AnalysisContext& context) {
    AnalysisHooks hooks;
    // The fit program's engine is asked only within its limits, in its own records.
    hooks.program_fit = [&p]() {
        const std::unique_ptr<PlotSet> plots = plot_set(p.read);
        return reproduce_fit(p.read.constants, *plots);
    };
    hooks.input_checks = [&p](const TailFacts& tails, const std::vector<int>& sampled) {
        std::vector<Warning> warnings;
        // facts borrows sampled's buffer and tails' simulated curves, which belong to the hook's
        // caller for the length of this call.
        const FitFacts facts{sampled.data(), &tails.simulated, tails.residual_sd, tails.misfit};
        check_input(p.input.parameter_file, p.read.constants, p.read.curves, facts, warnings);
        return warnings;
    };
    return analyse(p.input, hooks, context);
}

Analysis analyse_free_fit(ReportProblem& p, const AnalysisContext& context) {
    // Each curve's full length stands as its count of points reached, so the checks see every
    // point as sampled.
    std::vector<int> every_point;
    for (const MeasuredCurve& c : p.input.curves)
        every_point.push_back(static_cast<int>(c.time.size()));
    AnalysisInput in = p.input;
    // There is no fit yet: no simulated curves, a zero residual spread and an empty misfit.
    const FitFacts facts{every_point.data(), nullptr, 0.0, {}};
    // The warnings go onto the copy, so p.input keeps none of them.
    check_input(in.parameter_file, p.read.constants, p.read.curves, facts, in.warnings);
    return analyse_free_only(in, false, context);
}
