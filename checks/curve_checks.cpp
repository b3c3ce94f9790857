/*
 * Turns what the fit made of one curve into warnings, each naming the file line it is about where
 * that line is known. check_curve clamps the point and sampled counts, adds up the whole steps
 * from point 0 to each sampled point, and, when no point is compared, gives one warning with its
 * likeliest cause and stops there. Otherwise it runs, in order, the time-zero, grid, censored-tail
 * and not-positive checks, and, where sampling stopped early, gives the reason at the first point
 * not reached. The censored-tail check must come before the not-positive check, which skips the
 * points it returns.
 */
#include "checks/curve_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "problem/compared_points.h"
#include "problem/fit_program_limits.h"
#include "problem/time_steps.h"

namespace input_checks {

namespace {

// A shift of the sampled time below this fraction of a step, or this fraction of the time
// itself, is rounding of the decimal times, not a time off the grid.
constexpr double GRID_TOLERANCE_STEPS = 1e-6;
constexpr double GRID_RELATIVE = 1e-12;
// Lines named in one warning about many points.
constexpr int LINES_LISTED = 10;

// One curve with the facts every check needs.
struct Curve {
    const CurveLines& lines;
    const ReadCurve& plot;
    int n;                         // points
    int reached;                   // points 0..reached-1 sampled
    std::vector<long long> steps;  // steps from point 0 to each sampled point

    double time(int i) const { return plot.point[i].time; }
    double conc(int i) const { return plot.point[i].concentration[0]; }
    // 0 for a point beyond the recorded lines; point_at and lines_of then name no line.
    int line(int i) const {
        return i < static_cast<int>(lines.points.size()) ? lines.points[i].line : 0;
    }
    bool already_warned(int i) const {
        return i < static_cast<int>(lines.points.size()) && lines.points[i].warned;
    }
    // Whether point i counts is left to fit_program_compares, given the sampled count and the
    // concentration, so these checks judge it as the fit does.
    bool compared(int i) const {
        return fit_program_compares(i, reached, plot.point[i].concentration[0]);
    }
};

// Whole steps of FIT_PROGRAM_STEP between points k and k+1, as interval_steps counts them;
// stop_reason reads 0 or less as an interval the simulation cannot step through.
int steps_between(const ReadCurve& plot, int k) {
    return interval_steps(plot.point[k].time, plot.point[k + 1].time, FIT_PROGRAM_STEP);
}

std::string point_at(const Curve& c, int i) {
    const int line = c.line(i);
    return "point " + std::to_string(i) + (line > 0 ? " (line " + std::to_string(line) + ")" : "");
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string lines_of(const Curve& c, int from, int to) {
    if (c.line(from) <= 0 || c.line(to) <= 0) return "";
    if (from == to) return " (line " + std::to_string(c.line(from)) + ")";
    return " (lines " + std::to_string(c.line(from)) + " to " + std::to_string(c.line(to)) + ")";
}

std::string header_hint(const Curve& c, int i) {
    // Either neighbour of the failing interval may be the unread line; the one before is named
    // first.
    for (int k : {i - 1, i}) {
        if (k >= 0 && k < static_cast<int>(c.lines.points.size()) &&
            c.lines.points[k].not_a_number) {
            return " Line " + std::to_string(c.line(k)) +
                   " is not a number, yet it counts as a point at time 0: if it is a header, "
                   "start it with '#'.";
        }
    }
    return "";
}

std::string lost_points(const Curve& c, int k) {
    const int lost = c.n - k;
    return "so " +
           (lost == 1 ? "it is"
                      : "it and every later point of this curve, " + std::to_string(lost) +
                            " in all" + lines_of(c, k, c.n - 1) + ", are") +
           " not compared.";
}

std::string not_increasing(const Curve& c, int k) {
    const double dt = c.time(k) - c.time(k - 1);
    std::string why;
    // With a step of 0.1, dt = 0.04 gives 0.4, under half a step, so the interval holds no step; a
    // positive dt that still got no steps is taken as more steps than the count holds, and a dt of
    // 0 or below, or NaN, falls to the last branch.
    if (dt > 0.0 && dt / FIT_PROGRAM_STEP < 0.5) {
        why = "Time " + number(c.time(k)) + " of " + point_at(c, k) + " comes only " + number(dt) +
              " after the point before, less than half a step of " + number(FIT_PROGRAM_STEP) +
              ", so no step lies between them: the simulation never reaches point " +
              std::to_string(k) + ", ";
    } else if (dt > 0.0) {
        why = capitalised(point_at(c, k)) + " comes " + number(dt) +
              " after the point before: more steps of " + number(FIT_PROGRAM_STEP) +
              " than the step count can hold, so the simulation never reaches it, ";
    } else {
        why = "Time " + number(c.time(k)) + " of " + point_at(c, k) +
              " does not come after the time " + number(c.time(k - 1)) + " of " +
              point_at(c, k - 1) + ": the simulation never reaches point " + std::to_string(k) +
              ", ";
    }
    return why + lost_points(c, k) + " Times must increase from point to point." +
           header_hint(c, k);
}

std::string inside_start_up(const Curve& c) {
    return capitalised(point_at(c, 1)) + " comes only " + number(c.time(1) - c.time(0)) +
           " after point 0, but the simulation takes its first " +
           std::to_string(FIT_PROGRAM_START_UP_STEPS) + " steps (" +
           number(FIT_PROGRAM_START_UP_STEPS * FIT_PROGRAM_STEP) +
           ") at once and passes over it, " + lost_points(c, 1) +
           " Make the first interval at least " +
           number(FIT_PROGRAM_START_UP_STEPS * FIT_PROGRAM_STEP) + ".";
}

std::string past_the_end(const Curve& c, int k) {
    const double end = c.time(c.n - 1);
    // A negative last time with k = 1 means not even the first interval was sampled.
    if (k == 1 && end < 0.0) {
        return "The last point's time, " + number(end) +
               ", is below 0: the simulation, which starts at time 0, runs only while its time "
               "is at most the last time as written, so it never starts, and no point after "
               "point 0 is compared. Count the times from point 0 at time 0.";
    }
    // Where point k lies on the simulated clock: the steps to point k-1 plus those of the interval
    // after it, e.g. 30 + 20 steps of 0.1 give 5.
    const double model =
        FIT_PROGRAM_STEP * static_cast<double>(c.steps[k - 1] + steps_between(c.plot, k - 1));
    const std::string which =
        k == c.n - 1 ? "Point " + std::to_string(k)
                     : "Points " + std::to_string(k) + " to " + std::to_string(c.n - 1);
    // A negative first time shifts every time, so the advice is to start at 0; otherwise the gap
    // comes from rounding each interval to whole steps.
    const std::string fix = c.time(0) < 0.0
                                ? "Start the curve at time 0 (put a point '0 S0' first), so that "
                                  "the written times are the simulated ones."
                                : "Measure and write the times to " + number(FIT_PROGRAM_STEP) +
                                      ", so that they add up as written.";
    return which + lines_of(c, k, c.n - 1) + (k == c.n - 1 ? " is" : " are") +
           " past the end of the simulation: it runs only while its time is at most " +
           number(end) + ", the time of the last point as written, and counted from point 0 " +
           (k == c.n - 1 ? "this point lies" : "these points lie") + " at " + number(model) +
           (k == c.n - 1 ? "" : " and later") + ", so " + (k == c.n - 1 ? "it is" : "they are") +
           " not compared. " + fix;
}

// Why sampling stopped before point k (1 <= k < n).
std::string stop_reason(const Curve& c, int k) {
    // The order matters: an interval without steps is explained first, the start-up case only for
    // the first interval, and anything else is taken as past the end.
    const int needed = steps_between(c.plot, k - 1);
    if (needed <= 0) return not_increasing(c, k);
    if (k == 1 && needed < FIT_PROGRAM_START_UP_STEPS) return inside_start_up(c);
    return past_the_end(c, k);
}

void check_time_zero(const Curve& c, FileWarnings& out) {
    const double t0 = c.time(0);
    // A single point has no later time to shift, so there is nothing to warn about.
    if (c.n < 2 || t0 == 0.0) return;
    // E.g. point 0 at 5 and point 1 at 15: point 1 is compared with the simulation at 10, 5
    // earlier than written.
    out.always(c.line(0), "time_zero",
               "Point 0 is at time " + number(t0) +
                   ", but the simulation starts at time 0 from the initial concentration and "
                   "takes point 0 as that moment: every later time is counted from it, so each "
                   "point is compared with the simulation " +
                   number(std::fabs(t0)) + (t0 > 0 ? " earlier" : " later") +
                   " than its written time (point 1 at " + number(c.time(1)) +
                   " with the simulation at " + number(c.time(1) - t0) + "). Add a point '0 " +
                   number(c.plot.initialConcentration) +
                   "' before it (time 0 and the initial concentration), or count the times "
                   "from the first point.");
}

void check_grid(const Curve& c, FileWarnings& out) {
    int worst = 0;
    double worstShift = 0.0;
    int offGrid = 0;
    // Point 0 is the start and cannot be off the grid, so the loop starts at 1 and counts only
    // points the fit compares.
    for (int i = 1; i < c.reached; ++i) {
        if (!c.compared(i)) continue;
        const double intended = c.time(i) - c.time(0);
        // The sampled time after point 0 minus the written one; e.g. 3 steps of 0.1 for an
        // intended 0.25 give +0.05, far above the tolerance of max(1e-7, 2.5e-13) = 1e-7.
        const double shift = FIT_PROGRAM_STEP * static_cast<double>(c.steps[i]) - intended;
        const double tolerance =
            std::max(GRID_TOLERANCE_STEPS * FIT_PROGRAM_STEP, GRID_RELATIVE * std::fabs(intended));
        // The negated test keeps a NaN shift from being counted.
        if (!(std::fabs(shift) > tolerance)) continue;
        ++offGrid;
        // Strictly larger, so among equal shifts the earliest point is reported.
        if (std::fabs(shift) > std::fabs(worstShift)) {
            worst = i;
            worstShift = shift;
        }
    }
    // One warning per curve, at the worst point's line, with the count of the others.
    if (offGrid == 0) return;
    const double intended = c.time(worst) - c.time(0);
    out.always(c.line(worst), "off_grid",
               "Time " + number(c.time(worst)) + " of point " + std::to_string(worst) +
                   " is not a whole number of " + number(FIT_PROGRAM_STEP) +
                   " steps after point 0: the simulation is sampled " +
                   number(FIT_PROGRAM_STEP * static_cast<double>(c.steps[worst])) +
                   " after point 0 instead of " + number(intended) + ", a shift of " +
                   (worstShift > 0 ? "+" : "") + number(worstShift) +
                   (offGrid > 1 ? ", the largest of the " + std::to_string(offGrid) +
                                      " compared points of this file that are off the grid"
                                : "") +
                   ". Each interval between two points is rounded to whole steps, so measure "
                   "and write the times to " +
                   number(FIT_PROGRAM_STEP) + ".");
}

void check_not_positive(const Curve& c, const std::vector<int>& spoken_of, FileWarnings& out) {
    std::vector<int> points;
    for (int i = 1; i < c.reached; ++i) {
        const bool spoken = std::find(spoken_of.begin(), spoken_of.end(), i) != spoken_of.end();
        // A NaN concentration fails the test as 0 does; points whose line was already warned
        // about, or that the tail check named, are left to those warnings, and point 0 is never
        // listed.
        if (!(c.conc(i) > 0.0) && !c.already_warned(i) && !spoken) points.push_back(i);
    }
    if (points.empty()) return;
    const int first = points.front();
    if (points.size() == 1) {
        out.line(c.line(first), "not positive", "not_positive",
                 "Point " + std::to_string(first) + " has concentration " + number(c.conc(first)) +
                     ", 0 or below, so it is simulated but not compared. If it "
                     "was measured, write its value; if not, the line can be "
                     "left out.");
        return;
    }
    std::string listed;
    // At most LINES_LISTED lines are named: 12 points give ten lines joined by commas and "and 2
    // more", while 3 points give "4, 5 and 6".
    const int shown = std::min<int>(LINES_LISTED, static_cast<int>(points.size()));
    for (int k = 0; k < shown; ++k) {
        listed += (k == 0                                                       ? ""
                   : k + 1 == shown && shown == static_cast<int>(points.size()) ? " and "
                                                                                : ", ") +
                  std::to_string(c.line(points[k]));
    }
    if (shown < static_cast<int>(points.size())) {
        listed += " and " + std::to_string(points.size() - shown) + " more";
    }
    out.line(c.line(first), "not positive", "not_positive",
             std::to_string(points.size()) +
                 " points that the simulation reaches have a concentration of 0 "
                 "or below, so they are simulated but not compared: lines " +
                 listed +
                 ". Where a point was measured, write its value; a point that "
                 "was not measured can be left out.");
}

// The likely reason why no point is compared, and the line it is about.
std::string no_point_cause(const Curve& c, int& line) {
    // line stays 0 where the cause concerns the curve as a whole; the causes are tried from an
    // empty file onward and the first that fits is given.
    line = 0;
    if (c.n == 0) {
        // An initial_line of 0 means not even an initial concentration was read.
        line = c.lines.initial_line;
        return line == 0 ? "The file holds no data line: every line is blank or starts with '#'."
                         : "The file holds the initial concentration but no point.";
    }
    if (c.lines.initial_not_a_number) {
        line = c.lines.initial_line;
        return "Its first data line is not a number, so the initial concentration is 0 and "
               "every later data line moves up one place: if that line is a header, start it "
               "with '#'.";
    }
    if (c.n == 1) {
        line = c.line(0);
        return "It holds a single point, point 0, which is where the simulation starts and is "
               "never compared: a curve needs at least one point after point 0.";
    }
    if (c.reached < c.n) {
        line = c.line(c.reached);
        std::string cause = stop_reason(c, c.reached);
        if (c.reached > 1) cause += " The points before it have a concentration of 0 or below.";
        return cause;
    }
    bool allWarned = true;
    // Point 0 is never compared, so only the points after it are looked at.
    for (int i = 1; i < c.n; ++i)
        allWarned = allWarned && c.already_warned(i);
    if (allWarned) {
        return "None of its points after point 0 gives a concentration the reader took: see the "
               "warnings about its lines.";
    }
    return "Every point after point 0 has a concentration of 0 or below.";
}

}  // namespace

void check_curve(const CurveLines& lines, const ReadCurve& plot, int pointsSampled,
                 const CurveFit& fit, FileWarnings& out) {
    // pointCount is taken only as far as the point vector goes, so every index below n stays
    // inside it.
    const int n = std::clamp(plot.pointCount, 0, static_cast<int>(plot.point.size()));
    // reached is at least 1 for a non-empty curve, since point 0 is where the simulation starts,
    // and 0 for an empty one.
    Curve c{lines, plot, n, std::clamp(pointsSampled, std::min(n, 1), n), {}};
    // At least one entry, so steps[0] = 0 exists even for an empty curve; e.g. intervals of 10 and
    // 20 steps give steps 0, 10, 30.
    c.steps.assign(std::max(c.reached, 1), 0);
    for (int i = 1; i < c.reached; ++i)
        c.steps[i] = c.steps[i - 1] + steps_between(plot, i - 1);

    bool anyCompared = false;
    for (int i = 1; i < c.reached; ++i)
        anyCompared = anyCompared || c.compared(i);
    // A curve that compares nothing gets only this warning, and the other checks are skipped.
    if (!anyCompared) {
        int line = 0;
        const std::string cause = no_point_cause(c, line);
        out.always(line, "empty_curve",
                   "This curve compares no point at all, so it adds nothing to the fit. " + cause);
        return;
    }
    check_time_zero(c, out);
    check_grid(c, out);
    // The points this returns are the ones the not-positive check must not repeat.
    const std::vector<int> tail = check_censored_tail(
        plot, c.reached, fit, [&c](int i) { return c.line(i); }, out);
    check_not_positive(c, tail, out);
    // The first point not sampled carries the reason sampling stopped.
    if (c.reached < c.n) out.always(c.line(c.reached), "not_compared", stop_reason(c, c.reached));
}

}  // namespace input_checks
