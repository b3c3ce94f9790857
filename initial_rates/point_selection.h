// Which points of each curve the rates are taken from, as the command line asks:
//
//   --window T0,T1        the points with T0 <= t <= T1 (times as the curve files write them)
//   --first N             the first N points not left out otherwise (N >= 2)
//   --exclude CURVE:LIST  the points LIST (numbers from 0, as the fit programs count them, and
//                         ranges A-B) of CURVE (its file as on its plot line, with or without
//                         .txt, or its name in the experiment); several curves separated by ';'
//   --max-signal X        the reads at or above X (the detector's ceiling, in the signal's
//                         units where the experiment records a signal)
//
// The parsers are pure and refuse with one line saying what was expected.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TimeWindow {
    double from, to;
};

struct CurveExclusion {
    std::string curve;
    std::vector<std::pair<int, int>> ranges;  // first .. last point, each
    bool holds(int point) const;
};

// The most points of a curve a range may name: more than any curve the readers take.
constexpr int MOST_POINT_NUMBER = 1 << 20;

bool parse_window(const std::string& text, TimeWindow& window, std::string& error);
bool parse_first(const std::string& text, int& first, std::string& error);
bool parse_exclusions(const std::string& text, std::vector<CurveExclusion>& exclusions,
                      std::string& error);
bool parse_signal_ceiling(const std::string& text, double& ceiling, std::string& error);
