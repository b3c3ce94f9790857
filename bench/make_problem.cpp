// Writes a benchmark problem for velkor into DIR: problem.txt and its curve files.
//
//   make_problem large DIR   16 curves of 256 points, each spanning 25.5
//   make_problem long DIR    5 curves spanning 100, 200, 300, 1000, 1400
//   make_problem plate DIR   384 curves of 30 to 60 points over 120 s (bench/problems.h), beyond
//                            what the fit programs read: for the companions
#include <cstdio>
#include <string>
#include <vector>

#include "bench/problems.h"

namespace {

using bench_problems::Problem;

// Writes problem.txt, then each curve file; returns false at the first file that fails to open,
// and the files already written stay in DIR.
bool write_problem(const std::string& dir, const Problem& p) {
    FILE* out = std::fopen((dir + "/problem.txt").c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "# benchmark problem %s: %d curves, Km %g, Vmax %g\n", p.name, p.curves, p.km,
                 p.vmax);
    std::fprintf(out, "integration_steps 1000\nmax_iterations 200\nmax_error 1e-6\n");
    // Km's bounds surround its value, written in the order minimum, value, maximum; the next line
    // does the same for Vmax.
    std::fprintf(out, "const 0 %g %g %g\n", bench_problems::km_min(p), p.km,
                 bench_problems::km_max(p));
    std::fprintf(out, "const 1 %g %g %g\n", bench_problems::vmax_min(p), p.vmax,
                 bench_problems::vmax_max(p));
    // The plot paths carry DIR exactly as given, so problem.txt names the curve files by the same
    // relative or absolute path the command got.
    for (int c = 0; c < p.curves; ++c)
        std::fprintf(out, "plot %s/curve_%02d.txt\n", dir.c_str(), c);
    std::fclose(out);

    for (int c = 0; c < p.curves; ++c) {
        char name[32];
        // %02d pads to two digits, e.g. curve_07.txt; the 32-byte buffer fits the longest name an
        // int index can give.
        std::snprintf(name, sizeof name, "/curve_%02d.txt", c);
        FILE* f = std::fopen((dir + name).c_str(), "w");
        if (f == nullptr) return false;
        const bench_problems::Curve& curve = p.curve[c];
        // Each curve file holds a comment line, then S0 alone on its line, then one time-value
        // pair per point.
        std::fprintf(f, "# substrate progress curve, S0 = %g\n%.6g\n", curve.s0, curve.s0);
        for (int i = 0; i < curve.points; ++i)
            std::fprintf(f, "%.6g %.6g\n", bench_problems::point_time(curve, i),
                         bench_problems::measured(p, c, i));
        std::fclose(f);
    }
    return true;
}

// The plate, with the ranges the other problems have about its Km and Vmax.
bool write_plate(const std::string& dir) {
    using bench_problems::PLATE_KM, bench_problems::PLATE_VMAX;
    // The plate is built once here, so the count in problem.txt, its plot lines and the curve
    // files all come from the same curves.
    const std::vector<bench_problems::SampledCurve> plate = bench_problems::plate_problem();
    FILE* out = std::fopen((dir + "/problem.txt").c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "# benchmark problem plate: %zu curves, Km %g uM, Vmax %g uM/s\n",
                 plate.size(), PLATE_KM, PLATE_VMAX);
    std::fprintf(out, "integration_steps 1000\nmax_iterations 200\nmax_error 1e-6\n");
    // E.g. a Km of 10 would be searched from 2 to 23, and a Vmax of 1 from 0.5 to 1.5.
    std::fprintf(out, "const 0 %g %g %g\n", 0.2 * PLATE_KM, PLATE_KM, 2.3 * PLATE_KM);
    std::fprintf(out, "const 1 %g %g %g\n", 0.5 * PLATE_VMAX, PLATE_VMAX, 1.5 * PLATE_VMAX);
    for (std::size_t c = 0; c < plate.size(); ++c)
        std::fprintf(out, "plot %s/plate_%03zu.txt\n", dir.c_str(), c);
    std::fclose(out);

    for (std::size_t c = 0; c < plate.size(); ++c) {
        char name[32];
        // %03zu pads to three digits, e.g. plate_007.txt.
        std::snprintf(name, sizeof name, "/plate_%03zu.txt", c);
        FILE* f = std::fopen((dir + name).c_str(), "w");
        if (f == nullptr) return false;
        std::fprintf(f, "# well %zu, S0 = %g uM; time (s), substrate (uM)\n%.6g\n", c, plate[c].s0,
                     plate[c].s0);
        for (std::size_t i = 0; i < plate[c].t.size(); ++i)
            std::fprintf(f, "%.6g %.6g\n", plate[c].t[i], plate[c].s[i]);
        std::fclose(f);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count other than two leaves kind empty, which fails the check below and prints
    // the usage.
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "large" && kind != "long" && kind != "plate") {
        std::fprintf(stderr, "usage: make_problem large|long|plate DIR\n");
        return 2;
    }
    // large and long share write_problem and differ only in the Problem passed; plate has its own
    // writer.
    const bool written =
        kind == "plate" ? write_plate(argv[2])
                        : write_problem(argv[2], kind == "large" ? bench_problems::large_problem()
                                                                 : bench_problems::long_problem());
    if (!written) {
        // perror prints DIR with the message for the failed fopen's errno, e.g. when DIR does not
        // exist; a write failure exits with 1, bad usage with 2.
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
