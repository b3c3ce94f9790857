// The companions' reader against the fit programs' readers at the plate's size. The input is
// cut at every "@@\n": the first piece becomes the parameter file "p", the following ones the
// curve files "c0" to "c3" (a curve file without a piece does not exist). Within the slots both
// must read the very same numbers, and the companions' reader every plot line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "problem/parameter_file.h"
#include "problem/problem_curves.h"
#include "problem/records.h"
#include "problem/verbose.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int CURVE_FILES = 4;
const std::string SEPARATOR = "@@\n";

std::vector<std::string> split(const std::string& input) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (pieces.size() < CURVE_FILES) {
        std::size_t end = input.find(SEPARATOR, start);
        if (end == std::string::npos) break;
        pieces.push_back(input.substr(start, end - start));
        start = end + SEPARATOR.size();
    }
    pieces.push_back(input.substr(start));
    return pieces;
}

// Bitwise, so that a NaN read by both is the same reading.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const testing_support::ScratchDir scratch("velkor-fuzz",
                                                     testing_support::ScratchDir::in_memory_base());
    silence_console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces = split(std::string(reinterpret_cast<const char*>(data), size));
    if (names_outside_scratch(pieces[0])) return -1;
    write_file("p", pieces[0]);
    for (int i = 0; i < CURVE_FILES; ++i) {
        std::string name = "c" + std::to_string(i);
        if (i + 1 < static_cast<int>(pieces.size()))
            write_file(name, pieces[i + 1]);
        else
            std::remove(name.c_str());
    }

    verbose = false;
    auto settings = std::make_unique<RunSettings>();
    auto constants = std::make_unique<ConstantSet>();
    auto plots = std::make_unique<PlotSet>(PlotSet::Silent{});
    ParameterFileReading reading;
    read_parameter_file("p", *settings, *constants, *plots, &reading);
    ReadProblem problem;
    read_problem("p", problem);

    if (problem.reading.opened != reading.opened) __builtin_trap();
    if (problem.reading.plot_names != reading.plot_names) __builtin_trap();
    if (problem.curves.size() != reading.plot_names.size()) __builtin_trap();
    if (std::memcmp(&problem.settings, settings.get(), sizeof(RunSettings)) != 0) __builtin_trap();
    for (int j = 0; j < CONSTANTS; ++j)
        if (!same(problem.constants.constant_min[j], constants->constant_min[j]) ||
            !same(problem.constants.constant_max[j], constants->constant_max[j]))
            __builtin_trap();
    for (int p = 0; p < plots->plotCount; ++p) {
        const Plot& slot = plots->plot[p];
        const ReadCurve& curve = problem.curves[p];
        if (curve.pointCount != static_cast<int32_t>(curve.point.size())) __builtin_trap();
        if (!same(curve.initialConcentration, slot.initialConcentration)) __builtin_trap();
        // The slots end at POINTS; the grown curve goes on.
        if (slot.pointCount != (curve.pointCount < POINTS ? curve.pointCount : POINTS))
            __builtin_trap();
        for (int i = 0; i < slot.pointCount; ++i)
            if (!same(curve.point[i].time, slot.point[i].time) ||
                !same(curve.point[i].concentration[0], slot.point[i].concentration[0]))
                __builtin_trap();
    }
    return 0;
}
