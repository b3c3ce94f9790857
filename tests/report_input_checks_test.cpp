// The warnings about the traps of the input format, on hostile inputs read by the companions'
// reader and sampled by the fit program's own objective. Each expected warning is given by
// its file, its line and the pieces of its message that the rules of the formats decide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checks/curve_checks.h"
#include "checks/curve_lines.h"
#include "checks/file_warnings.h"
#include "checks/input_checks.h"
#include "checks/message_text.h"
#include "checks/parameter_lines.h"
#include "problem/problem_curves.h"
#include "problem/verbose.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"
#include "tests/support/scratch_files.h"

namespace {

using testing_support::File;

// One expected warning: the file it names, its line (0 where the warning is about the file as a
// whole), and pieces that must each appear somewhere in its message; each piece is found by
// substring search, so their order in the message is not checked.
struct Expected {
    std::string file;
    int line;
    std::vector<std::string> pieces;
};

// One scenario: the label shown by SCOPED_TRACE, the files laid out before reading, the warnings
// in the exact order check_input must give them, and the parameter file path handed to
// read_problem.
struct InputCase {
    const char* what;
    std::vector<File> files;
    std::vector<Expected> warnings;
    std::string parameterFile = "params.txt";
};

const std::string CONSTS = "const 0 0.2 1.0 2.0\nconst 1 0.03 0.05 0.07\n";  // lines 1 and 2
// The initial concentration, then points 5 apart starting at time 0, all above 0; the first case
// shows it draws no warning.
const std::string CLEAN_CURVE = "1.0\n0 1.0\n5 0.79\n10 0.6\n";

// The parameter text for the given curves: the constants, then one plot line per curve, the k-th
// curve's on line k + 3 counting from 0.
std::string params_for(const std::vector<std::string>& curves) {
    std::string text = CONSTS;
    for (const std::string& c : curves)
        text += "plot " + c + "\n";
    return text;
}

// S0 and POINTS points 5 apart, falling but staying above 0, the first `suffixed` of them with
// a unit glued to the concentration, and `extra` data lines beyond the fit program's slots.
std::string full_curve(int suffixed, int extra) {
    // The first line is the initial concentration, so point i sits on line i + 2.
    std::string text = "1\n";
    // std::to_string writes six decimals, so point 2 of POINTS reads "10 " followed by a value
    // below 1 that stays above 0.1.
    for (int i = 0; i < POINTS; ++i) {
        // Point 0 never takes the suffix, so with suffixed = 25 the faulty lines are 3 to 27
        // (points 1 to 25), which is exactly the range the capped expectation names.
        text += std::to_string(5 * i) + " " + std::to_string(1.0 - 0.9 * i / POINTS) +
                (i >= 1 && i <= suffixed ? "mM" : "") + "\n";
    }
    // Extra lines carry on at the same 5 spacing, each with concentration 0.1.
    for (int i = 0; i < extra; ++i)
        text += std::to_string(5 * (POINTS + i)) + " 0.1\n";
    return text;
}

// The row index later picks each case's scratch folder, so a case's position in this list is also
// its folder number.
std::vector<InputCase> cases() {
    std::vector<InputCase> all;
    all.push_back(
        {"a clean problem", {{"params.txt", params_for({"c.txt"})}, {"c.txt", CLEAN_CURVE}}, {}});
    // Times count from point 0: point 1 at 12 lies 12 − 7 = 5 after it, which is why the message
    // puts it against the simulation at 5.
    all.push_back(
        {"point 0 at time 7",
         {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1.0\n7 0.93\n12 0.88\n17 0.8\n"}},
         {{"c.txt",
           2,
           {"at time 7", "7 earlier", "point 1 at 12 with the simulation at 5", "'0 1'"}}}});
    all.push_back({"times off the 0.01 grid",
                   {{"params.txt", params_for({"c.txt"})},
                    {"c.txt", "1\n0 1\n0.123 0.99\n0.5 0.9\n1.0049 0.8\n"}},
                   {{"c.txt",
                     5,
                     {"Time 1.0049 of point 3", "sampled 1 after point 0 instead of 1.0049",
                      "shift of -0.0049", "largest of the 2"}}}});
    all.push_back({"concentrations of 0 and below",
                   {{"params.txt", params_for({"c.txt"})},
                    {"c.txt", "1\n0 1\n5 0.8\n10 0\n15 -0.1\n20 0.5\n"}},
                   {{"c.txt", 4, {"2 points", "0 or below", "lines 4 and 5"}}}});
    all.push_back({"a repeated time",
                   {{"params.txt", params_for({"c.txt"})},
                    {"c.txt", "1\n0 1\n5 0.8\n5 0.7\n10 0.6\n15 0.5\n"}},
                   {{"c.txt",
                     4,
                     {"Time 5 of point 2 (line 4) does not come after the time 5 of "
                      "point 1 (line 3)",
                      "3 in all (lines 4 to 6)"}}}});
    // Measured from point 0 at −5, the last point at 10 lies 10 − (−5) = 15 after the start, past
    // the end of at most 10, so it draws a second warning on its own line.
    all.push_back(
        {"point 0 at -5: the last point is past the end",
         {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1\n-5 1\n0 0.9\n5 0.8\n10 0.7\n"}},
         {{"c.txt", 2, {"at time -5", "5 later", "point 1 at 0 with the simulation at 5"}},
          {"c.txt",
           5,
           {"Point 3 (line 5) is past the end", "at most 10", "lies at 15",
            "Start the curve at time 0"}}}});
    // Only the 0 of "0 1.0" is taken as the initial concentration, so "5 0.8" becomes point 0,
    // starting at time 5 and drawing the second warning.
    all.push_back(
        {"the first line holds a whole point",
         {{"params.txt", params_for({"c.txt"})}, {"c.txt", "0 1.0\n5 0.8\n10 0.6\n15 0.5\n"}},
         {{"c.txt",
           1,
           {"'0 1.0' is the first data line", "only its first number, 0,", "starts from 0"}},
          {"c.txt", 2, {"at time 5", "5 earlier"}}}});
    // The reader keeps the number up to the first character it cannot use: "0,8" gives 0, "10min"
    // gives a time with no concentration, and "0.5mM" still gives 0.5.
    all.push_back(
        {"numbers glued to commas and units",
         {{"params.txt", params_for({"c.txt"})},
          {"c.txt", "1\n0 1\n5 0,8\n10min 0.6\n15 0.5mM\n20 0.4\n"}},
         {{"c.txt",
           3,
           {"with time 5 and concentration 0", "'0,8' is read only as far as 0",
            "write decimals with a point"}},
          {"c.txt",
           4,
           {"with time 10 and no concentration", "'10min' is read only as far as 10",
            "'min', is no number", "not compared", "units in a line that starts with '#'"}},
          {"c.txt",
           5,
           {"with time 15 and concentration 0.5", "'0.5mM' is read only as far as 0.5"}}}});

    // Curves that compare nothing, each for a reason of its own.
    const std::vector<std::string> nothing = {"one.txt",   "empty.txt", "s0only.txt",
                                              "zeros.txt", "start.txt", "header.txt",
                                              "first.txt", "comma.txt", "negative.txt"};
    // Each file fails on its own, and its warnings appear in file order. In header.txt, "time
    // conc" counts as point 0 at time 0, so the real "0 1.0" repeats time 0. In first.txt, the
    // header takes the initial concentration's place, so "1.0" becomes point 0. In negative.txt,
    // every time lies below 0.
    all.push_back(
        {"curves that compare no point",
         {{"params.txt", params_for(nothing)},
          {"one.txt", "1\n0 1\n"},
          {"empty.txt", "# nothing\n\n"},
          {"s0only.txt", "1\n"},
          {"zeros.txt", "1\n0 1\n5 0\n10 -1\n"},
          {"start.txt", "1\n0 1\n0.02 0.99\n5 0.8\n"},
          {"header.txt", "1.0\ntime conc\n0 1.0\n5 0.8\n"},
          {"first.txt", "time conc\n1.0\n0 1.0\n5 0.8\n"},
          {"comma.txt", "1\n0 1\n5,0.8\n10,0.6\n"},
          {"negative.txt", "1\n-10 1\n-5 0.8\n"}},
         {{"one.txt", 2, {"compares no point", "a single point"}},
          {"empty.txt", 0, {"compares no point", "no data line"}},
          {"s0only.txt", 1, {"compares no point", "initial concentration but no point"}},
          {"zeros.txt", 0, {"compares no point", "0 or below"}},
          {"start.txt",
           3,
           {"compares no point", "Point 1 (line 3) comes only 0.02 after point 0",
            "first 4 steps (0.04)", "2 in all (lines 3 to 4)", "at least 0.04"}},
          {"header.txt", 2, {"'time conc' is not read as a point", "counts as point 0"}},
          {"header.txt",
           3,
           {"compares no point",
            "Time 0 of point 1 (line 3) does not come after the time 0 of point 0 "
            "(line 2)",
            "Line 2 is not a number, yet it counts as a point at time 0"}},
          {"first.txt", 1, {"'time conc' is the first data line", "initial concentration stays 0"}},
          {"first.txt", 1, {"compares no point", "first data line is not a number"}},
          {"first.txt", 2, {"'1.0' is read as point 0 with time 1 and no concentration"}},
          {"comma.txt", 0, {"compares no point", "gives a concentration the reader took"}},
          {"comma.txt",
           3,
           {"'5,0.8' is read as point 1 with time 5 and no concentration",
            "write decimals with a point"}},
          {"comma.txt", 4, {"'10,0.6' is read as point 2"}},
          {"negative.txt", 3, {"compares no point", "last point's time, -5, is below 0"}}}});

    // The first lines of one kind of trouble are shown, the others named in one warning.
    std::vector<Expected> capped;
    for (int line = 3; line < 3 + input_checks::SAME_KIND_SHOWN; ++line)
        capped.push_back({"big.txt", line, {"is read only as far as"}});
    capped.push_back({"big.txt",
                      6,
                      {"This line and 21 more of this file, up to line 27, have the "
                       "same trouble as line 3"}});
    // The companions read every point: the lines beyond the slots are no trouble of theirs.
    all.push_back({"a curve longer than the slots, with too many faulty lines",
                   {{"params.txt", params_for({"big.txt"})}, {"big.txt", full_curve(25, 4)}},
                   capped});
    // 2 << 20 is 2,097,152 characters, twice the 1,048,576 that the message names.
    all.push_back({"a line of two million characters",
                   {{"params.txt", params_for({"c.txt"})},
                    {"c.txt", "1\n0 1\n5 0.8 " + std::string(2 << 20, 'x') + "\n10 0.6\n"}},
                   {{"c.txt", 3, {"longer than 1048576 characters"}}}});

    // Each limit of the readers, at the limit and one past it.
    const std::string keep = "5 0.8 " + std::string(input_checks::LINE_KEEP - 6, 'x');
    // The 6 characters of "5 0.8 " plus LINE_KEEP − 6 x's make a line of exactly LINE_KEEP
    // characters, which draws no warning; the next case adds one character and does.
    all.push_back({"a line of exactly the characters kept",
                   {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1\n0 1\n" + keep + "\n"}},
                   {}});
    all.push_back({"a line one character longer",
                   {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1\n0 1\n" + keep + "x\n"}},
                   {{"c.txt", 3, {"longer than 1048576 characters"}}}});
    // Exactly POINTS points with no suffixes and no extra lines: no warning.
    all.push_back({"a curve of as many points as it holds",
                   {{"params.txt", params_for({"big.txt"})}, {"big.txt", full_curve(0, 0)}},
                   {}});
    // The companions read every point: one more than the plate holds is no trap.
    all.push_back({"one data line past the plate's slots",
                   {{"params.txt", params_for({"big.txt"})}, {"big.txt", full_curve(0, 1)}},
                   {}});
    // Lines listed up to ten, the rest counted; a time off the grid by half the tolerance, and
    // by twice it (1e-6 steps).
    for (const int zeros : {10, 11}) {
        std::string curve = "1\n0 1\n";
        std::string lines;
        for (int i = 0; i < zeros; ++i) {
            curve += std::to_string(5 * (i + 1)) + " 0\n";
            // Only the first ten line numbers are listed. With ten zeros the tenth is joined by "
            // and ", giving "3, 4, …, 11 and 12"; with eleven it is joined by ", " and " and 1
            // more" follows, giving "3, …, 12 and 1 more".
            if (i < 10)
                lines += (i == 0                  ? ""
                          : i == 9 && zeros == 10 ? " and "
                                                  : ", ") +
                         std::to_string(i + 3);
        }
        // A last point with a positive concentration follows the zeros, on line zeros + 3.
        curve += "100 0.5\n";
        if (zeros > 10) lines += " and 1 more";
        all.push_back(
            {zeros > 10 ? "eleven points not compared" : "ten points not compared",
             {{"params.txt", params_for({"c.txt"})}, {"c.txt", curve}},
             {{"c.txt", 3, {std::to_string(zeros) + " points", "lines " + lines + "."}}}});
    }
    // 0.050000005 is 5e-9 off the grid point 0.05; the next case's 0.05000002 is 2e-8 off, four
    // times as far, and only that one warns.
    all.push_back(
        {"a time off the grid by half the tolerance",
         {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1\n0 1\n0.050000005 0.99\n0.5 0.9\n"}},
         {}});
    all.push_back(
        {"a time off the grid by twice the tolerance",
         {{"params.txt", params_for({"c.txt"})}, {"c.txt", "1\n0 1\n0.05000002 0.99\n0.5 0.9\n"}},
         {{"c.txt", 3, {"Time 0.05000002 of point 1 is not a whole number"}}}});
    // PLOTS clean curves, then one more, each in its own file; both counts draw no warning.
    for (const int curves : {PLOTS, PLOTS + 1}) {
        std::vector<std::string> names;
        std::vector<File> files;
        for (int c = 0; c < curves; ++c) {
            names.push_back("c" + std::to_string(c) + ".txt");
            files.push_back({names.back(), CLEAN_CURVE});
        }
        // The parameter file, which lists every curve, heads the file list as in the other cases.
        files.insert(files.begin(), {"params.txt", params_for(names)});
        // The companions read every curve: one more than a plate holds is no trap.
        all.push_back({curves > PLOTS ? "one curve more than a plate holds"
                                      : "as many curves as a plate holds",
                       files,
                       {}});
    }

    all.push_back(
        {"const lines the reader misreads",
         {{"params.txt",
           "const 0 0.2 1.0 2.0\n# const 1 0.03 0.05 0.07\nconst 2 0.5 1.0 1.5\n"
           "const 1 0.07 0.05 0.03\nplot c.txt\n"},
          {"c.txt", CLEAN_CURVE}},
         {{"params.txt", 0, {"has 4 const lines", "expects exactly 2", "0 = Km and 1 = Vmax"}},
          {"params.txt", 2, {"starts with '#'", "keyword 'const'"}},
          {"params.txt", 3, {"2 constants (0 = Km and 1 = Vmax), so index 2 is outside 0 to 1"}},
          {"params.txt", 4, {"sets constant 1 (Vmax) again, after line 2"}},
          {"params.txt",
           4,
           {"lower bound 0.07 is above the upper bound 0.03",
            "Vmax is held at the midpoint 0.05"}}}});
    all.push_back({"const arguments that are not numbers",
                   {{"params.txt",
                     "const 0 0.2 1.0 2.0\nconst 1 0.03 abc 0.07 plot c.txt\n"
                     "const 1.5 0.03 0.05 0.07\nPlot c.txt\nconst x\n"},
                    {"c.txt", CLEAN_CURVE}},
                   {{"params.txt", 0, {"has 4 const lines"}},
                    {"params.txt", 0, {"no plot line"}},
                    {"params.txt",
                     2,
                     {"read as 'const 1 0.03 0 2'", "'abc' is not a number and is taken as 0",
                      "the upper bound is not read after that and keeps 2",
                      "constant 1 (Vmax) gets the range 0.03 to 2"}},
                    {"params.txt", 2, {"keyword 'plot' after it is not read"}},
                    {"params.txt",
                     3,
                     {"read as 'const 1 0.5 0.03 0.05'", "the index '1.5' is read only as far as 1",
                      "constant 1 (Vmax) gets the range 0.5 to 0.05"}},
                    {"params.txt", 3, {"sets constant 1 (Vmax) again, after line 2"}},
                    {"params.txt", 4, {"'Plot' is not a keyword", "'plot'"}},
                    {"params.txt",
                     5,
                     {"read as 'const 0 0.5 0.03 0.05'", "'x' is not a number and is taken as 0",
                      "the lower bound, the value and the upper bound are not read after that and "
                      "keep 0.5, 0.03 and 0.05",
                      "constant 0 (Km) gets the range 0.5 to 0.05"}},
                    {"params.txt", 5, {"sets constant 0 (Km) again, after line 1"}}}});
    // Constant 1 is never set, so its range stays 0 to 0; constant 0's range, −1 to 1, centres it
    // at 0.
    all.push_back({"a constant left unset and a range around 0",
                   {{"params.txt", "const 0 -1 0 1\nplot c.txt\n"}, {"c.txt", CLEAN_CURVE}},
                   {{"params.txt", 0, {"has 1 const line;"}},
                    {"params.txt",
                     0,
                     {"No const line sets constant 1 (Vmax)", "stays 0 to 0", "nothing moves",
                      "whatever Km is"}},
                    {"params.txt",
                     1,
                     {"constant 0 (Km), -1 to 1, has its midpoint at 0", "Km starts at 0"}}}});

    std::string manyPlots = CONSTS + "plot missing.txt\nplot sub\nplot\n";
    for (int i = 0; i < PLOTS; ++i)
        manyPlots += "plot c.txt\n";
    // The "sub/" entry makes a folder, so the plot line names a folder, not a file.
    all.push_back(
        {"plot lines the reader cannot follow",
         {{"params.txt", manyPlots}, {"sub/", ""}, {"c.txt", CLEAN_CURVE}},
         {{"params.txt",
           3,
           {"There is no curve file 'missing.txt' in the working folder", "curve 1 is empty"}},
          {"params.txt", 4, {"'sub' is a folder, not a curve file"}},
          {"params.txt", 5, {"'plot' has no file name", "curve 3 stays empty"}}}});
    // Curve names are looked up in the working folder, not beside the parameter file, so c.txt
    // inside "in" is not found.
    all.push_back(
        {"a curve file next to the parameter file, not in the working folder",
         {{"in/", ""}, {"in/params.txt", params_for({"c.txt"})}, {"in/c.txt", CLEAN_CURVE}},
         {{"in/params.txt",
           3,
           {"no curve file 'c.txt'", "next to the parameter file", "run the program in 'in'"}}},
         "in/params.txt"});
    all.push_back({"no parameter file",
                   {},
                   {{"nope.txt", 0, {"There is no parameter file 'nope.txt'", "nothing to fit"}}},
                   "nope.txt"});
    return all;
}

// Returns "" for a missing path or a folder, so curves behind faulty plot lines read as empty
// text. The error_code overload keeps is_regular_file from throwing.
std::string file_text(const std::string& name) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(name, ignored)) return "";
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line checks read every file as the companions' reader does: same records from the same
// text, every curve and every point.
void expect_same_reading(const std::string& parameterFile, const ReadProblem& problem) {
    const ConstantSet& constants = problem.constants;
    // The warnings gathered here are never finished or read; this function only compares readings.
    input_checks::FileWarnings ignored(parameterFile);
    input_checks::ParameterLineChecks parameters(ignored);
    std::istringstream text(file_text(parameterFile));
    std::string line;
    // The flag read_line sets for each line is passed on with that line, for both the parameter
    // text and every curve.
    bool cut = false;
    while (input_checks::read_line(text, line, cut))
        parameters.line(line, cut);
    // The bounds must be equal exactly, not nearly, since both readings come from the same text.
    for (int j = 0; j < CONSTANTS; ++j) {
        EXPECT_EQ(parameters.ranges().constant_min[j], constants.constant_min[j]) << j;
        EXPECT_EQ(parameters.ranges().constant_max[j], constants.constant_max[j]) << j;
    }
    // A mismatch in curve count stops here, before the loop would index past one list.
    ASSERT_EQ(problem.curves.size(), parameters.plots().size());
    for (std::size_t p = 0; p < problem.curves.size(); ++p) {
        input_checks::CurveLineChecks lines(ignored);
        // Each plot name is opened as given, relative to the working folder, matching the lookup
        // the location case checks.
        std::istringstream curve(file_text(parameters.plots()[p].name));
        while (input_checks::read_line(curve, line, cut))
            lines.line(line, cut);
        auto mine = std::make_unique<ReadCurve>();
        lines.fill(*mine);
        const ReadCurve& read = problem.curves[p];
        // ASSERT stops before the point loop can index beyond the shorter curve; only the first
        // concentration column is compared.
        ASSERT_EQ(mine->pointCount, read.pointCount) << "curve " << p;
        EXPECT_EQ(mine->initialConcentration, read.initialConcentration) << "curve " << p;
        for (int i = 0; i < read.pointCount; ++i) {
            EXPECT_EQ(mine->point[i].time, read.point[i].time) << "curve " << p << " point " << i;
            EXPECT_EQ(mine->point[i].concentration[0], read.point[i].concentration[0])
                << "curve " << p << " point " << i;
        }
    }
}

using InputChecksTest = testing_support::ScratchFilesTest;

TEST_F(InputChecksTest, WarnsAboutEveryTrapOfTheInput) {
    // Keeps the fit program quiet; its remaining output is captured and dropped below.
    verbose = false;
    const std::vector<InputCase> all = cases();
    for (std::size_t row = 0; row < all.size(); ++row) {
        const InputCase& c = all[row];
        SCOPED_TRACE(c.what);
        // Each case runs in its own scratch folder, numbered by its row.
        enter_with(static_cast<int>(row), c.files);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ReadProblem problem;
        read_problem(c.parameterFile, problem);
        // load_workspace must run before sum_of_squares_at, which fills
        // fit_workspace.points_sampled; the one evaluation at x = 1.0 is made only to get those
        // counts.
        const std::unique_ptr<PlotSet> plots = plot_set(problem);
        load_workspace(&problem.constants, plots.get());
        const double x[1] = {1.0};
        sum_of_squares_at(x);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // The engine's count where its slots hold the whole curve; else, as the report has it
        // beyond the fit program, every point.
        std::vector<int> sampled;
        // A curve counts as held only if its index is within plotCount and the engine kept every
        // one of its points; otherwise its full point count is used.
        for (std::size_t p = 0; p < problem.curves.size(); ++p) {
            const bool held = p < static_cast<std::size_t>(plots->plotCount) &&
                              plots->plot[p].pointCount == problem.curves[p].pointCount;
            sampled.push_back(held ? fit_workspace.points_sampled[p]
                                   : problem.curves[p].pointCount);
        }

        // Skipped when the case lays out no files, since there is then nothing to read twice.
        if (!c.files.empty()) expect_same_reading(c.parameterFile, problem);

        std::vector<Warning> warnings;
        // FitFacts gets a pointer into `sampled`, which lives until the end of this iteration.
        check_input(c.parameterFile, problem.constants, problem.curves, FitFacts{sampled.data()},
                    warnings);
        std::string got;
        for (const Warning& w : warnings)
            got += w.file + ":" + std::to_string(w.line) + ": " + w.message + "\n";
        SCOPED_TRACE(got);
        // Counts must match before the loop compares warnings index by index, in the order
        // check_input produced them.
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (std::size_t k = 0; k < warnings.size(); ++k) {
            EXPECT_EQ(warnings[k].file, c.warnings[k].file) << "warning " << k;
            EXPECT_EQ(warnings[k].line, c.warnings[k].line) << "warning " << k;
            for (const std::string& piece : c.warnings[k].pieces)
                EXPECT_NE(warnings[k].message.find(piece), std::string::npos)
                    << "warning " << k << " lacks: " << piece;
        }
    }
}

// A quote is trimmed and cut after `length` characters (not bytes), marked by "...", and a
// quote that fits is shown whole, unmarked.
TEST(MessageTextTest, QuotesCutLongTextByCharacters) {
    using input_checks::quoted;
    const std::string sixty(60, 'x');
    // Leading spaces and trailing tabs are trimmed before quoting.
    EXPECT_EQ(quoted("  3 0.7\t"), "'3 0.7'");
    EXPECT_EQ(quoted(sixty), "'" + sixty + "'");
    // Sixty characters fit whole while 62 are cut to 60 plus "...", so the default length is 60.
    EXPECT_EQ(quoted(sixty + "yz"), "'" + sixty + "...'");
    // With a length of 3, "µ" counts as one character though it is two bytes, so "µM " is kept
    // whole before the mark.
    EXPECT_EQ(quoted("\xc2\xb5M \xc2\xb5M", 3), "'\xc2\xb5M ...'");
    EXPECT_EQ(quoted("ab", 1), "'a...'");
    // Empty text gives empty quotes and no mark.
    EXPECT_EQ(quoted("", 5), "''");
}

// Thirty warnings about single lines, ten troubles of three lines each: the first twenty by
// line are kept, sorted, and one closing warning about the file as a whole (line 0) counts the
// other ten.
TEST(FileWarningsTest, KeepsTwentyLineWarningsAndCountsTheRest) {
    // Line % 10 picks the trouble, so each of the ten troubles gets exactly three lines.
    static const char* const TROUBLES[] = {"t0", "t1", "t2", "t3", "t4",
                                           "t5", "t6", "t7", "t8", "t9"};
    input_checks::FileWarnings warnings("c.txt");
    // Lines arrive from 30 down to 1, so the kept set and its sorting are both checked.
    for (int line = 30; line >= 1; --line)
        warnings.line(line, TROUBLES[line % 10], "kind", "trouble at " + std::to_string(line));
    std::vector<Warning> out;
    warnings.finish(out);
    // Twenty line warnings plus one closing warning.
    ASSERT_EQ(out.size(), 21u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(out[k].message, "trouble at " + std::to_string(30 - 19 + k)) << k;
    EXPECT_EQ(out[20].line, 0);
    EXPECT_EQ(out[20].kind, std::string("more_warnings"));
    EXPECT_EQ(out[20].message,
              "... and 10 more warnings about single lines of this file, not shown: the first "
              "20 are above. Fix those and check again.");
}

// The caps at their limits and one past: SAME_KIND_SHOWN lines of one trouble, and
// LINE_WARNINGS_PER_FILE in all, each then one more.
TEST(FileWarningsTest, EachCapAtItsLimitAndOnePast) {
    // Thirty distinct trouble names, built once; the static vector outlives every c_str() pointer
    // handed to warnings.line.
    static const std::vector<std::string> NAMES = [] {
        std::vector<std::string> n;
        for (int k = 0; k < 30; ++k)
            n.push_back("t" + std::to_string(k));
        return n;
    }();
    struct Row {
        int troubles, lines_each;
        std::size_t shown;
        std::string last;  // the closing warning, "" for none
        int last_line;
    };
    // The first table row keeps 20 warnings when given `kinds` single-line troubles, so this cap
    // is 20; the rows with `same` lines keep 3.
    const int kinds = input_checks::LINE_WARNINGS_PER_FILE;
    const int same = input_checks::SAME_KIND_SHOWN;
    const std::vector<Row> table = {
        {kinds, 1, 20, "", 0},
        {kinds + 1, 1, 20,
         "... and 1 more warning about single lines of this file, not shown: the first 20 are "
         "above. Fix those and check again.",
         0},
        {1, same, 3, "", 0},
        {1, same + 1, 3, "This line has the same trouble as line 1 above.", 4},
        {1, same + 2, 3,
         "This line and 1 more of this file, up to line 5, have the same trouble as line 1 "
         "above.",
         4},
    };
    for (const Row& r : table) {
        input_checks::FileWarnings warnings("c.txt");
        // The counter runs across all troubles, so lines number 1 to troubles × lines_each and
        // each message "at n" matches its line.
        int line = 0;
        for (int k = 0; k < r.troubles; ++k)
            for (int i = 0; i < r.lines_each; ++i) {
                ++line;
                warnings.line(line, NAMES[k].c_str(), "kind", "at " + std::to_string(line));
            }
        std::vector<Warning> out;
        warnings.finish(out);
        const std::string what =
            std::to_string(r.troubles) + " x " + std::to_string(r.lines_each) + " lines";
        ASSERT_EQ(out.size(), r.shown + (r.last.empty() ? 0 : 1)) << what;
        for (std::size_t k = 0; k < r.shown; ++k)
            EXPECT_EQ(out[k].message, "at " + std::to_string(k + 1)) << what;
        if (r.last.empty()) continue;
        // Sorted by line: the file's own warning (line 0) first, a line's at its place.
        const Warning& closing = r.last_line == 0 ? out.back() : out[r.shown];
        EXPECT_EQ(closing.message, r.last) << what;
        EXPECT_EQ(closing.line, r.last_line) << what;
    }
}

}  // namespace
