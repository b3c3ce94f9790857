// velkor-rates' command line with its point choices. The input is cut at every NUL byte into
// the words after the program name. A parse either fails with a reason or hands back values
// that keep their promises: a window of two finite times in order, --first of 2 or more, each
// exclusion a named curve with ranges in order, a finite ceiling. The choices are then applied
// to two curves: they either leave out points with a reason each or refuse with an InputError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/rate_curves.h"
#include "formats/dataset.h"
#include "rates/rates_options.h"

namespace {

RateCurve curve(const std::string& file, int points) {
    RateCurve c;
    c.file = file;
    c.name = file;
    c.s0 = 1.0;
    for (int i = 0; i < points; ++i) {
        c.time.push_back(i);
        c.value.push_back(1.0 - 0.01 * i);
        c.signal.push_back(0.01 * i);
        c.left_out.push_back(i == 0 ? "point 0: S0, written by the import, not a read" : "");
    }
    return c;
}

void check_options(const RatesOptions& o) {
    if (o.window && !(std::isfinite(o.window->from) && std::isfinite(o.window->to) &&
                      o.window->from < o.window->to))
        __builtin_trap();
    if (o.first && *o.first < 2) __builtin_trap();
    if (o.window && o.first) __builtin_trap();
    if (o.max_signal && !std::isfinite(*o.max_signal)) __builtin_trap();
    for (const CurveExclusion& e : o.exclusions) {
        if (e.curve.empty() || e.ranges.empty()) __builtin_trap();
        for (const auto& r : e.ranges)
            if (r.first < 0 || r.first > r.second || r.second >= MOST_POINT_NUMBER)
                __builtin_trap();
    }
    if (o.choices.automatic != (!o.window && !o.first)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> words = {"velkor-rates"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);

    const RatesOptions o = read_rates_options(static_cast<int>(words.size()), argv.data());
    if (!o.error.empty()) return 0;
    check_options(o);
    std::vector<RateCurve> curves = {curve("A1.txt", 12), curve("B2.txt", 3)};
    const std::vector<RateCurve> before = curves;
    try {
        choose_points(curves, {o.window, o.first, o.exclusions, o.max_signal});
    } catch (const formats::InputError&) {
        return 0;
    }
    for (std::size_t c = 0; c < curves.size(); ++c) {
        if (curves[c].left_out.size() != before[c].left_out.size()) __builtin_trap();
        // A point once left out keeps its first reason.
        for (std::size_t i = 0; i < curves[c].left_out.size(); ++i)
            if (!before[c].left_out[i].empty() && curves[c].left_out[i] != before[c].left_out[i])
                __builtin_trap();
    }
    return 0;
}
