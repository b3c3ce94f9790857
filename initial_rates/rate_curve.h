// A curve as velkor-rates reads it: every point of its file, what the detector read there, and
// which points are left out and why.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RateCurve {
    std::string file;   // as on its plot line
    std::string name;   // the experiment's name for it, else the file
    std::string group;  // its label in the --by column, or empty
    double s0 = 0.0;
    std::vector<double> time, value;  // every point of the file, as written
    // What the detector read at each point (the signal, else the concentration measured).
    std::vector<double> signal;
    // Per point: empty where used, else why not. A read at a detector's ceiling says so in
    // words that start "at ".
    std::vector<std::string> left_out;
    std::optional<double> enzyme;  // in the curves' concentration unit
};
