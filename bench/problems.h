// The benchmark problems: measured Michaelis-Menten progress curves (closed
// form, with a small fixed wobble standing in for measurement noise).
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/michaelis_menten.h"

namespace bench_problems {

struct Curve {
    double s0;
    double span;  // time of the last point; the first is at 0
    int points;   // evenly spaced
};

struct Problem {
    const char* name;
    double km, vmax;  // of the measured curves
    int curves;
    Curve curve[16];
};

// 16 curves of 256 points 0.1 apart, each spanning 25.5 (mM, s).
inline Problem large_problem() {
    Problem p{"large", 1.0, 0.1, 16, {}};
    for (int i = 0; i < 16; ++i)
        p.curve[i] = {0.25 * (i + 1), 25.5, 256};
    return p;
}

// Five curves recorded in minutes over 100 to 1,400 minutes (mM, min).
inline Problem long_problem() {
    return {"long",
            2.0,
            0.04,
            5,
            {{2.0, 100.0, 101},
             {5.0, 200.0, 101},
             {8.0, 300.0, 101},
             {30.0, 1000.0, 126},
             {45.0, 1400.0, 141}}};
}

inline double point_time(const Curve& c, int i) {
    return c.span * i / (c.points - 1);
}

inline double measured(const Problem& p, int curve, int i) {
    const Curve& c = p.curve[curve];
    const double wobble = 1.0 + 0.01 * std::sin(1.7 * i + 0.9 * curve);
    return testing_support::substrate_at(c.s0, p.km, p.vmax, point_time(c, i)) * wobble;
}

// Km's admissible range has its midpoint off the true value, so the fit has work to do.
inline double km_min(const Problem& p) {
    return 0.2 * p.km;
}
inline double km_max(const Problem& p) {
    return 2.3 * p.km;
}
inline double vmax_min(const Problem& p) {
    return 0.5 * p.vmax;
}
inline double vmax_max(const Problem& p) {
    return 1.5 * p.vmax;
}

// Integration steps of one evaluation: every curve over its span with step 0.01.
inline double curve_steps(const Problem& p) {
    double steps = 0.0;
    for (int i = 0; i < p.curves; ++i)
        steps += p.curve[i].span / 0.01;
    return steps;
}

// Standard normal draws from a fixed seed, the same on every machine: the 64-bit Mersenne
// twister's sequence is fixed by the language, and Box and Muller's transform is written out
// (the library's normal distribution may differ between libraries).
class Noise {
  public:
    static constexpr double PI = 3.14159265358979323846;
    explicit Noise(std::uint64_t seed) : bits_(seed) {}
    double next() {
        const double u1 = 1.0 - uniform(), u2 = uniform();  // u1 in (0, 1]
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * PI * u2);
    }

  private:
    double uniform() { return static_cast<double>(bits_() >> 11) * 0x1.0p-53; }  // [0, 1)
    std::mt19937_64 bits_;
};

// A curve of any number of points: point 0 at time 0 holds S0, as a curve file does.
struct SampledCurve {
    double s0;
    std::vector<double> t, s;
};

// A 384-well plate of Michaelis-Menten curves (uM, s): 16 rows by 24 columns, column j at
// S0 = 2.5 (500 / 2.5)^(j / 23) uM, from 2.5 to 500; well w read every 2 s after point 0 at
// 30 + (7 w mod 31) points (30 to 60, over 60 to 120 s), with Gaussian noise of sd 0.1 uM from a
// fixed seed.
constexpr double PLATE_KM = 50.0, PLATE_VMAX = 1.0;  // uM, uM/s
constexpr int PLATE_ROWS = 16, PLATE_COLUMNS = 24;
constexpr double PLATE_INTERVAL = 2.0, PLATE_NOISE = 0.1;

inline std::vector<SampledCurve> plate_problem() {
    Noise noise(384);
    std::vector<SampledCurve> plate;
    for (int w = 0; w < PLATE_ROWS * PLATE_COLUMNS; ++w) {
        const double s0 = 2.5 * std::pow(500.0 / 2.5, (w % PLATE_COLUMNS) / 23.0);
        const int points = 30 + (7 * w) % 31;
        SampledCurve c{s0, {0.0}, {s0}};
        for (int i = 1; i <= points; ++i) {
            const double t = PLATE_INTERVAL * i;
            c.t.push_back(t);
            c.s.push_back(testing_support::substrate_at(s0, PLATE_KM, PLATE_VMAX, t) +
                          PLATE_NOISE * noise.next());
        }
        plate.push_back(std::move(c));
    }
    return plate;
}

}  // namespace bench_problems
