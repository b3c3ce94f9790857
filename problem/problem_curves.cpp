/*
 * Reads a parameter file and each curve file its plot lines name into vectors that grow, with the
 * same keyword parsing and standard-error lines as the fixed-slot reader. read_problem feeds each
 * line to read_line, which sets run settings and constant bounds, and reads a fresh curve for each
 * plot line. plot_set, measured_curves and constant_ranges then turn that result into the fixed
 * records, the per-point vectors and the bound vectors.
 */
#include "problem/problem_curves.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "problem/compared_points.h"
#include "problem/input_file.h"

namespace {

// Values of one reading, as the fit programs' parameter reader keeps them: they live for the
// whole file, so an argument that cannot be read leaves in its field what the stream
// extraction left (0 after a failed conversion, the earlier value when the line ran out).
struct ParameterReading {
    std::string keyWord;
    int intTemp = 0;
    double error = 0;
    int ind = 0;
    double constant_min = 0;
    double constant = 0;
    double constant_max = 0;
    std::string plotName;
    int constants = 0;
};

void read_const(std::istream& words, ParameterReading& r, ConstantSet& constants) {
    words >> r.ind >> r.constant_min >> r.constant >> r.constant_max;
    // A min, guess and max out of order only draws a warning; the bounds are still stored.
    if (r.constant_min > r.constant || r.constant > r.constant_max) {
        // "constatnt" is misspelt in the message users and their scripts have always seen.
        std::cerr << "wrong order of constatnt ( index " << r.ind << " ) min/max values"
                  << std::endl;
    }
    if (r.ind >= 0 && r.ind < CONSTANTS) {
        constants.constant_min[r.ind] = r.constant_min;
        constants.constant_max[r.ind] = r.constant_max;
    } else {
        std::cerr << "constant index out of range ( index " << r.ind << " ), bounds ignored"
                  << std::endl;
    }
    // Counted even when the index was out of range, so the final check counts const lines rather
    // than distinct indices.
    ++r.constants;
}

// Every word is examined; a failed argument read ends the line.
void read_line(const std::string& line, ParameterReading& r, ReadProblem& problem) {
    std::istringstream words(line);
    while (words >> r.keyWord) {
        if (r.keyWord == "integration_steps") {
            words >> r.intTemp;
            problem.settings.integration_steps = r.intTemp;
        } else if (r.keyWord == "max_iterations") {
            words >> r.intTemp;
            problem.settings.max_iterations = r.intTemp;
        } else if (r.keyWord == "max_error") {
            words >> r.error;
            problem.settings.max_error = r.error;
        } else if (r.keyWord == "const") {
            read_const(words, r, problem.constants);
        } else if (r.keyWord == "plot") {
            // A failed extraction at the end of a line leaves the string as it was, so it is
            // cleared first and a plot line without a name reads as an empty name.
            r.plotName.clear();
            words >> r.plotName;
            // Each plot line adds a name and a curve, even when its file can't be opened: curve p
            // stays paired with name p.
            problem.reading.plot_names.push_back(r.plotName);
            problem.curves.emplace_back();
            read_curve_file(r.plotName, problem.curves.back());
        }
    }
}

// Only numbers actually read are stored: a missing concentration stays 0, unmeasured.
void read_point(std::istream& words, double temp, ExperimentPoint& point,
                const std::string& fileName, int dataLine) {
    point.time = temp;
    int count = 0;
    for (int s = 0; s < SUBSTANCES; ++s) {
        if (!(words >> temp)) break;
        point.concentration[count] = temp;
        ++count;
    }
    // Too few numbers leave the remaining concentrations at their zero.
    if (count != SUBSTANCES) {
        std::cerr << "Wrong number of substances in file " << fileName << " on line " << dataLine
                  << std::endl;
    }
}

}  // namespace

void read_curve_file(const std::string& fileName, ReadCurve& curve) {
    // The curve is reset first, so a file that fails to open yields no points and S0 = 0.
    curve = ReadCurve{};
    std::ifstream file;
    if (!open_for_reading(file, fileName)) std::cerr << "ERROR!! Can't open file" << std::endl;
    int dataLines = 0;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string value;
        // Blank lines and lines whose first word starts with '#' aren't data lines and take no
        // place in the count.
        if (!(words >> value) || value[0] == '#') continue;
        ++dataLines;
        // A data line whose first word is no number still takes its place, as a zero point
        // (the fit programs' slots are zeroed before reading).
        if (dataLines >= 2) curve.point.emplace_back();
        // The probe above consumed the first word; clearing the state and seeking back lets it be
        // read again as a number.
        words.clear();
        words.seekg(0);
        double temp = 0;
        if (!(words >> temp)) continue;
        if (dataLines == 1)
            curve.initialConcentration = temp;
        else
            read_point(words, temp, curve.point.back(), fileName, dataLines);
    }
    curve.pointCount = static_cast<int32_t>(curve.point.size());
}

void read_problem(const std::string& parameter_file, ReadProblem& problem) {
    problem = ReadProblem{};
    std::ifstream file;
    problem.reading.opened = open_for_reading(file, parameter_file);
    if (!problem.reading.opened)
        std::cerr << "ERROR!! Can't open file with parameters" << std::endl;
    // One reading serves the whole file, so a value that can't be read keeps what the previous
    // read left.
    ParameterReading r;
    std::string line;
    while (std::getline(file, line))
        read_line(line, r, problem);
    if (r.constants != CONSTANTS)
        std::cerr << "Wrong number of constants in parameters file" << std::endl;
}

std::unique_ptr<PlotSet> plot_set(const ReadProblem& problem) {
    auto plots = std::make_unique<PlotSet>(PlotSet::Silent{});
    // Curves beyond PLOTS and points beyond POINTS are left out: a 1500-point curve copies 1024
    // points when POINTS is 1024.
    plots->plotCount = static_cast<int32_t>(std::min<std::size_t>(problem.curves.size(), PLOTS));
    for (int p = 0; p < plots->plotCount; ++p) {
        const ReadCurve& c = problem.curves[p];
        Plot& plot = plots->plot[p];
        plot.initialConcentration = c.initialConcentration;
        plot.pointCount = std::min(c.pointCount, static_cast<int32_t>(POINTS));
        std::copy(c.point.begin(), c.point.begin() + plot.pointCount, plot.point);
    }
    return plots;
}

std::vector<MeasuredCurve> measured_curves(const std::vector<ReadCurve>& read,
                                           const std::vector<std::string>& files) {
    std::vector<MeasuredCurve> curves(read.size());
    for (std::size_t p = 0; p < read.size(); ++p) {
        const ReadCurve& curve = read[p];
        MeasuredCurve& c = curves[p];
        // A curve without a name in files keeps an empty name.
        if (p < files.size()) c.file = files[p];
        c.s0 = curve.initialConcentration;
        const std::size_t n = curve.point.size();
        c.time.reserve(n);
        c.value.reserve(n);
        c.compared.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const ExperimentPoint& point = curve.point[i];
            c.time.push_back(point.time);
            c.value.push_back(point.concentration[0]);
            // Elapsed time is measured from point 0, and point 0 itself is never compared: times 5
            // and 5.5 give elapsed 0 and 0.5.
            c.compared.push_back(compared_point(static_cast<int>(i), point.concentration[0],
                                                point.time - curve.point[0].time));
        }
    }
    return curves;
}

ConstantRanges constant_ranges(const ConstantSet& constants) {
    ConstantRanges r;
    // Index j of each vector is the index j of the const lines, with CONSTANTS entries whether or
    // not a line set them.
    for (int j = 0; j < CONSTANTS; ++j) {
        r.constant_min.push_back(constants.constant_min[j]);
        r.constant_max.push_back(constants.constant_max[j]);
    }
    return r;
}
