/*
 * Runs the input checks after the fit: it opens the parameter file again, feeds its lines to
 * ParameterLineChecks, then pairs each plot line found there with the curve the reader made and
 * checks that curve file line by line and as the fit saw it. Each file's warnings gather in a
 * FileWarnings of its own; all of the parameter file's, those about curve files that could not be
 * opened included, are handed over before any curve file's. A std::exception thrown on the way
 * ends the checks with one warning that they are incomplete, and whatever was handed over before
 * stays.
 */
#include "checks/input_checks.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "checks/curve_checks.h"
#include "checks/curve_lines.h"
#include "checks/file_warnings.h"
#include "checks/line_reading.h"
#include "checks/line_words.h"
#include "checks/message_text.h"
#include "checks/parameter_lines.h"
#include "problem/input_file.h"

namespace fs = std::filesystem;
using namespace input_checks;

namespace {

enum class Opened { OK, NO_FILE, FOLDER, NOT_REGULAR, UNREADABLE };

// Only regular files are read again: a pipe or a device could block or never end, and the
// reader has consumed it already anyway.
Opened open_regular(std::ifstream& file, const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    // The error_code form of status does not throw; an empty name, an error or a missing path all
    // count as no file.
    if (name.empty() || error || !fs::exists(status)) return Opened::NO_FILE;
    if (fs::is_directory(status)) return Opened::FOLDER;
    if (!fs::is_regular_file(status)) return Opened::NOT_REGULAR;
    return open_for_reading(file, name) ? Opened::OK : Opened::UNREADABLE;
}

std::string working_folder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    // A failing current_path gives "(unknown)" instead of stopping the checks.
    return error ? std::string("(unknown)") : quoted(here.string(), NAME_QUOTE_LENGTH);
}

std::string why_not_opened(Opened opened, const std::string& what, const std::string& name) {
    switch (opened) {
        case Opened::FOLDER:
            return quoted(name, NAME_QUOTE_LENGTH) + " is a folder, not a " + what;
        case Opened::NOT_REGULAR:
            return quoted(name, NAME_QUOTE_LENGTH) +
                   " is not a regular file (a device or a pipe, say)";
        case Opened::UNREADABLE:
            return "The " + what + " " + quoted(name, NAME_QUOTE_LENGTH) +
                   " cannot be opened (is it readable for you?)";
        case Opened::NO_FILE:
        case Opened::OK:
            break;
    }
    // No file and OK share this text; a relative name also names the working folder, since names
    // are taken from there.
    if (fs::path(name).is_absolute())
        return "There is no " + what + " " + quoted(name, NAME_QUOTE_LENGTH);
    return "There is no " + what + " " + quoted(name, NAME_QUOTE_LENGTH) +
           " in the working folder " + working_folder();
}

// A curve file named relative to the working folder that sits next to the parameter file.
std::string next_to_parameter_file(const std::string& parameterFile, const std::string& name) {
    std::error_code error;
    if (fs::path(name).is_absolute()) return "";
    const fs::path folder = fs::path(parameterFile).parent_path();
    // A parameter file named without a folder gives an empty parent, the working folder itself, so
    // nothing is suggested; is_regular_file reports trouble through error here.
    if (folder.empty() || !fs::is_regular_file(folder / name, error)) return "";
    return " There is a " + quoted(name, NAME_QUOTE_LENGTH) +
           " next to the parameter file: run the program in " +
           quoted(folder.string(), NAME_QUOTE_LENGTH) + ", or give the curve file's path.";
}

void report_unopened_curve(Opened opened, const std::string& parameterFile, const PlotLine& entry,
                           int curve, FileWarnings& out) {
    if (entry.name.empty()) return;  // the plot line's own warning says it
    // A device or pipe is not read again, so the warning says only that the fit took what it gave.
    if (opened == Opened::NOT_REGULAR) {
        out.always(entry.line, "missing_file",
                   why_not_opened(opened, "curve file", entry.name) +
                       ", so it is not checked again here: the fit took whatever "
                       "it gave.");
        return;
    }
    std::string message = why_not_opened(opened, "curve file", entry.name) + ", so curve " +
                          std::to_string(curve + 1) + " is empty and takes no part in the fit.";
    if (opened == Opened::NO_FILE) {
        message +=
            " Curve file names are taken relative to the folder where the program runs, "
            "not to the parameter file." +
            next_to_parameter_file(parameterFile, entry.name);
    }
    out.always(entry.line, "missing_file", message);
}

void check_curve_file(const std::string& parameterFile, const PlotLine& entry, int curve,
                      const ReadCurve& plot, int sampled, const CurveFit& fit,
                      FileWarnings& parameterOut, std::vector<Warning>& warnings) {
    std::ifstream file;
    const Opened opened = open_regular(file, entry.name);
    if (opened != Opened::OK) {
        // An unopened curve file is reported at its plot line in the parameter file, not under its
        // own name.
        report_unopened_curve(opened, parameterFile, entry, curve, parameterOut);
        return;
    }
    // This curve file's warnings are kept under its name until finish appends them to warnings.
    FileWarnings out(entry.name);
    CurveLineChecks lines(out);
    std::string line;
    bool cut = false;
    while (read_line(file, line, cut))
        lines.line(line, cut);
    // check_curve reads the records of every line, so all lines must be fed first.
    check_curve(lines.lines(), plot, sampled, fit, out);
    out.finish(warnings);
}

void check_all(const std::string& parameterFile, const ConstantSet& constants,
               const std::vector<ReadCurve>& plots, const FitFacts& fit,
               std::vector<Warning>& warnings) {
    FileWarnings parameterOut(parameterFile);
    std::ifstream file;
    const Opened opened = open_regular(file, parameterFile);
    if (opened != Opened::OK) {
        parameterOut.always(0, "missing_file",
                            why_not_opened(opened, "parameter file", parameterFile) +
                                ": no constants and no curves were read, so there is "
                                "nothing to fit. Name the parameter file with -f, relative "
                                "to the folder where the program runs.");
        parameterOut.finish(warnings);
        return;
    }
    ParameterLineChecks parameters(parameterOut);
    std::string line;
    bool cut = false;
    while (read_line(file, line, cut))
        parameters.line(line, cut);
    // Called once the last line is in, with the constants as the program holds them.
    parameters.finish(constants);

    std::vector<Warning> curveWarnings;
    // Curves and plot lines are paired by index; any extra on either side is not checked.
    const int curves = static_cast<int>(std::min(plots.size(), parameters.plots().size()));
    for (int p = 0; p < curves; ++p) {
        const ReadCurve& plot = plots[p];
        // The fit's simulation is passed on only where it exists and has an entry for this curve,
        // else the tail check gets null; the residual sd and misfit are the same for every curve.
        const CurveFit curve_fit{
            fit.simulated != nullptr && p < static_cast<int>(fit.simulated->size())
                ? &(*fit.simulated)[p]
                : nullptr,
            fit.residual_sd, fit.misfit};
        check_curve_file(parameterFile, parameters.plots()[p], p, plot, fit.points_sampled[p],
                         curve_fit, parameterOut, curveWarnings);
    }
    // Finished only after the loop because unopened curve files are reported into parameterOut;
    // the curve files' warnings follow it.
    parameterOut.finish(warnings);
    for (Warning& w : curveWarnings)
        warnings.push_back(std::move(w));
}

}  // namespace

void check_input(const std::string& parameterFile, const ConstantSet& constants,
                 const std::vector<ReadCurve>& plots, const FitFacts& fit,
                 std::vector<Warning>& warnings) {
    try {
        check_all(parameterFile, constants, plots, fit, warnings);
    } catch (const std::exception& e) {
        warnings.push_back(Warning{"", 0, "checks_incomplete",
                                   std::string("The input checks stopped early (") + e.what() +
                                       "): the warnings about the input may be incomplete."});
    }
}
