#include "import/curve_files.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "formats/table_cells.h"

namespace velkor_import {

namespace {

bool safe(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

}  // namespace

std::string safe_file_stem(const std::string& name) {
    std::string stem;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "\xC2\xB5") == 0 || name.compare(i, 2, "\xCE\xBC") == 0) {
            stem += 'u';
            ++i;
            continue;
        }
        const char c = safe(name[i]) ? name[i] : '_';
        if (c == '_' && !stem.empty() && stem.back() == '_') continue;
        if ((c == '.' || c == '-' || c == '_') && stem.empty()) continue;
        stem += c;
    }
    if (stem.size() > 60) stem.resize(60);
    while (!stem.empty() && (stem.back() == '_' || stem.back() == '.'))
        stem.pop_back();
    return stem.empty() ? "curve" : stem;
}

void assign_file_names(Problem& problem) {
    // The folder's own .txt files: the parameter file and an EnzymeML document's mechanism.
    std::unordered_set<std::string> taken = {"params", "mechanism"};
    // The next number to try per stem, so that thousands of curves of one name stay linear.
    std::unordered_map<std::string, int> next;
    for (ProblemCurve& curve : problem.curves) {
        // Of several sources, each file carries its plate: the same well of two plates is two
        // curves.
        const std::string stem =
            safe_file_stem(curve.plate.empty() ? curve.label : curve.plate + "_" + curve.label);
        const std::string key = formats::lower_case(stem);
        std::string name = stem;
        if (taken.count(key)) {
            int& n = next.emplace(key, 2).first->second;
            do {
                name = stem + "_" + std::to_string(n++);
            } while (taken.count(formats::lower_case(name)));
        }
        taken.insert(formats::lower_case(name));
        curve.file = name + ".txt";
    }
}

std::string curve_file_text(const ProblemCurve& curve, const Problem& problem) {
    using formats::number_text;
    std::string comment = curve.label;
    for (char& c : comment)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::string text = "# " + comment + "\n# S0 from: " + curve.s0_from + "; concentrations in " +
                       problem.conc.name + ", times in " + problem.time.name + "\n" +
                       number_text(curve.s0) + "\n";
    text.reserve(text.size() + 24 * curve.points.size());
    for (const Point& p : curve.points) {
        formats::append_number(text, p.time);
        text += ' ';
        formats::append_number(text, p.value);
        text += '\n';
    }
    return text;
}

}  // namespace velkor_import
