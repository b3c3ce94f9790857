// The reference curves of tests/model/reference_curves.tsv, written by reference_curves.py
// beside it (bisection on t(S) in 40-digit decimals), one curve per run of rows with the same
// law, constants and S0.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef MODEL_REFERENCE_TABLE
#error "MODEL_REFERENCE_TABLE (the path of reference_curves.tsv) must be defined by the build"
#endif

namespace model_reference {

struct Curve {
    std::string law;
    std::vector<double> k;
    double s0 = 0.0;
    std::vector<double> times;
    std::vector<double> expected;  // S at each time; values below the smallest double read as 0
};

// strtod reads "inf" and rounds a 20-digit value to the nearest double (0 below the range).
inline double number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

inline std::vector<Curve> curves() {
    std::ifstream in(MODEL_REFERENCE_TABLE);
    std::vector<Curve> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string law, constants, s0, t, s;
        std::getline(fields, law, '\t');
        std::getline(fields, constants, '\t');
        std::getline(fields, s0, '\t');
        std::getline(fields, t, '\t');
        std::getline(fields, s, '\t');
        std::vector<double> k;
        std::istringstream words(constants);
        for (std::string word; words >> word;)
            k.push_back(number(word));
        if (table.empty() || table.back().law != law || table.back().k != k ||
            table.back().s0 != number(s0))
            table.push_back({law, k, number(s0), {}, {}});
        table.back().times.push_back(number(t));
        table.back().expected.push_back(number(s));
    }
    return table;
}

}  // namespace model_reference
