// Simulated truth for the shipped mechanisms: many data sets made with known constants and
// normal noise, each fitted by the model engine, and how often the truth lies within two
// standard errors (or the comparison picks the true mechanism). Too long for the test suite:
//
//   mechanism_coverage [SETS [inhibitors|reversible|full]]   (default 200, every part;
//                                                             bench/README.md quotes the figures)
//
//   inhibitor series, 4 [I] x 6 S0, competitive and mixed truth: Ki (and alphaKi) within 2 SE
//     of the truth; the four inhibition files compared by AICc: the lead the design gives the
//     true kind over the next (noise-free fits, AICc at the RSS the noise adds), how often it
//     wins, and how often by more than 2;
//   reversible Michaelis-Menten, curves run to near equilibrium, Keq fitted: Vmax, Km, Kmp,
//     Keq and the derived Vr within 2 SE;
//   the full scheme at [E] = Km: Km (derived) within 2 SE, and the steady-state law's Km
//     (Michaelis-Menten on the same curves) off by how many of its standard errors.
//
// The data are made independently of the engine: the inhibitor series by Michaelis-Menten's
// closed form with the inhibitor's apparent constants, the others by Runge-Kutta steps a
// hundred times finer than the reads.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mechanism/mechanism_reader.h"
#include "model/mechanism_law.h"
#include "statistics/model_fit.h"

namespace {

std::string shipped(const std::string& name) {
    return std::string(VELKOR_SOURCE_DIR) + "/mechanisms/" + name + ".txt";
}

Law law_of_file(const std::string& name) {
    return mechanism_law(std::make_shared<const Mechanism>(read_mechanism_file(shipped(name))));
}

// Michaelis-Menten's closed form: S = Km W((S0/Km) e^((S0 - Vmax t)/Km)).
double lambert_w(double z) {
    double w = z < 1.0 ? z : std::log(1.0 + z);
    for (int i = 0; i < 100; ++i) {
        const double e = std::exp(w), f = w * e - z;
        const double next = w - f / (e * (w + 1.0) - (w + 2.0) * f / (2.0 * w + 2.0));
        if (std::fabs(next - w) <= 1e-15 * (1.0 + std::fabs(next))) return next;
        w = next;
    }
    return w;
}

double michaelis_menten(double s0, double km, double vmax, double t) {
    const double log_z = std::log(s0 / km) + (s0 - vmax * t) / km;
    if (log_z > 700.0) {
        double w = log_z;
        for (int i = 0; i < 50; ++i)
            w = log_z - std::log(w);
        return km * w;
    }
    return km * lambert_w(std::exp(log_z));
}

// Classical Runge-Kutta from y0 over the reads, STEPS_PER_READ steps between reads.
constexpr int STEPS_PER_READ = 100;
using Rates = std::function<std::vector<double>(const std::vector<double>&)>;

std::vector<std::vector<double>> runge_kutta(const Rates& f, std::vector<double> y,
                                             const std::vector<double>& times) {
    std::vector<std::vector<double>> out;
    double t = 0.0;
    auto axpy = [](const std::vector<double>& a, double h, const std::vector<double>& b) {
        std::vector<double> r(a);
        for (std::size_t i = 0; i < a.size(); ++i)
            r[i] += h * b[i];
        return r;
    };
    for (double next : times) {
        const double h = (next - t) / STEPS_PER_READ;
        for (int k = 0; k < STEPS_PER_READ && next > t; ++k) {
            const auto k1 = f(y), k2 = f(axpy(y, h / 2, k1)), k3 = f(axpy(y, h / 2, k2)),
                       k4 = f(axpy(y, h, k3));
            for (std::size_t i = 0; i < y.size(); ++i)
                y[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
        }
        t = next;
        out.push_back(y);
    }
    return out;
}

double aicc(const ModelFit& f) {
    const double n = f.n, k = f.k;
    return n * std::log(f.sum_of_squares / n) + 2.0 * k + 2.0 * k * (k + 1.0) / (n - k - 1.0);
}

ModelFit fit(const Model& m, const std::vector<double>& start, bool intervals = false) {
    return fit_model(m, {{start_values(m, start)}, {}, intervals});
}

// |value - truth| < 2 SE, for law constant j of the fit.
bool covered(const Model& m, const ModelFit& f, int j, double truth) {
    const ConstantResult& c = f.constants[m.law_parameters[0][j]];
    return c.estimate == Estimate::VALUE && std::fabs(c.value - truth) < 2.0 * c.standard_error;
}

struct Tally {
    int sets = 0, hits = 0;
    void add(bool hit) {
        ++sets;
        hits += hit ? 1 : 0;
    }
    double percent() const { return sets > 0 ? 100.0 * hits / sets : 0.0; }
};

// ---- The inhibitor series ----

const char* const KINDS[] = {"competitive", "uncompetitive", "noncompetitive", "mixed"};

// Curves of the mixed law (alphaKi infinite: competitive) at the truth, substrate observed.
Model inhibitor_series(const Law& law, double vmax, double km, double ki, double aki,
                       std::mt19937_64& engine, double noise) {
    const Mechanism& m = *law.mechanism;
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<ModelCurve> curves;
    for (double inhibitor : {0.0, 5.0, 15.0, 45.0})
        for (double s0 : {5.0, 10.0, 20.0, 40.0, 80.0, 160.0}) {
            ModelCurve c;
            c.name = std::to_string(inhibitor) + "/" + std::to_string(s0);
            c.s0 = s0;
            c.initial.assign(m.species.size(), 0.0);
            c.initial[m.species_index("I")] = inhibitor;
            c.observation = m.observation("substrate")->factor;
            // Mixed inhibition is Michaelis-Menten with apparent constants.
            const double to_es = 1.0 + inhibitor / aki;
            const double km_app = km * (1.0 + inhibitor / ki) / to_es, v_app = vmax / to_es;
            for (int i = 1; i <= 15; ++i) {
                c.t.push_back(2.0 * i);
                const double draw = noise > 0.0 ? noise * normal(engine) : 0.0;
                c.y.push_back(michaelis_menten(s0, km_app, v_app, 2.0 * i) + draw);
                c.point.push_back(i);
            }
            curves.push_back(c);
        }
    return make_model(law, curves, {}, {});
}

void inhibitor_series_truth(const char* truth_kind, double aki, int sets) {
    const double vmax = 2.0, km = 20.0, ki = 10.0, noise = 0.3;
    std::vector<Law> laws;
    for (const char* kind : KINDS)
        laws.push_back(law_of_file(kind));
    const int truth = truth_kind == std::string("mixed") ? 3 : 0;
    std::mt19937_64 engine(truth == 3 ? 1234 : 4321);
    Tally ki_cover, aki_cover, picked, lead;
    for (int set = 0; set < sets; ++set) {
        std::vector<ModelFit> fits;
        std::vector<Model> models;
        // The same data for every kind: the series of the truth, with one noise draw.
        const std::mt19937_64 draw = engine;
        for (std::size_t k = 0; k < laws.size(); ++k) {
            std::mt19937_64 same = draw;
            models.push_back(inhibitor_series(laws[k], vmax, km, ki, aki, same, noise));
            if (k + 1 == laws.size()) engine = same;
            std::vector<double> start = {vmax * 1.3, km * 0.7, ki * 1.5};
            if (k == 3) start.push_back(truth == 3 ? aki * 0.6 : 50.0);
            fits.push_back(fit(models.back(), start));
        }
        const ModelFit& t = fits[truth];
        ki_cover.add(covered(models[truth], t, 2, ki));
        if (truth == 3) aki_cover.add(covered(models[truth], t, 3, aki));
        int best = 0;
        double best_other = INFINITY;
        for (int k = 0; k < 4; ++k) {
            if (aicc(fits[k]) < aicc(fits[best])) best = k;
            if (k != truth) best_other = std::fmin(best_other, aicc(fits[k]));
        }
        picked.add(best == truth);
        lead.add(best_other - aicc(t) > 2.0);
    }
    // The design's lead: the four kinds fitted to the noise-free series, each AICc worked out
    // at the RSS expected with the noise added (n sd^2 more), the true kind's over the next.
    double design_lead = INFINITY;
    {
        std::mt19937_64 unused(0);
        std::vector<ModelFit> exact;
        for (std::size_t k = 0; k < laws.size(); ++k) {
            const Model m = inhibitor_series(laws[k], vmax, km, ki, aki, unused, 0.0);
            std::vector<double> start = {vmax, km, ki};
            if (k == 3) start.push_back(truth == 3 ? aki : 1e4 * ki);
            exact.push_back(fit(m, start));
        }
        auto expected = [noise](const ModelFit& f) {
            ModelFit g = f;
            g.sum_of_squares += f.n * noise * noise;
            return aicc(g);
        };
        for (int k = 0; k < 4; ++k)
            if (k != truth)
                design_lead = std::fmin(design_lead, expected(exact[k]) - expected(exact[truth]));
    }
    std::printf("%s truth, %d sets: Ki within 2 SE %.1f %%", truth_kind, sets, ki_cover.percent());
    if (truth == 3) std::printf(", alphaKi %.1f %%", aki_cover.percent());
    std::printf(
        "; the design's expected AICc lead of %s %.1f; AICc picks it in %.1f %% (its lead "
        "> 2 in %.1f %% of the sets)\n",
        truth_kind, design_lead, picked.percent(), lead.percent());
}

// ---- Reversible Michaelis-Menten ----

void reversible_truth(int sets) {
    const double vmax = 2.0, km = 20.0, kmp = 30.0, keq = 2.0, noise = 0.2;
    const double vr = vmax * kmp / (keq * km);
    Mechanism file = read_mechanism_file(shipped("reversible"));
    const int keq_index = file.constant_index("Keq");
    file.constants[keq_index].scope = ConstantScope::SHARED;  // Keq fitted
    file.fitted = {0, 1, 2, keq_index};
    const Law law = mechanism_law(std::make_shared<const Mechanism>(file));
    const Mechanism& m = *law.mechanism;
    std::mt19937_64 engine(77);
    std::normal_distribution<double> normal(0.0, noise);
    Tally cover[5];
    for (int set = 0; set < sets; ++set) {
        std::vector<ModelCurve> curves;
        for (double s0 : {10.0, 20.0, 40.0, 80.0, 160.0}) {
            ModelCurve c;
            c.name = std::to_string(s0);
            c.s0 = s0;
            c.observation = m.observation("substrate")->factor;
            for (int i = 1; i <= 20; ++i) {
                c.t.push_back(10.0 * i);
                c.point.push_back(i);
            }
            const Rates rates = [&](const std::vector<double>& y) {
                const double v =
                    (vmax * y[0] / km - vr * y[1] / kmp) / (1 + y[0] / km + y[1] / kmp);
                return std::vector<double>{-v, v};
            };
            for (const std::vector<double>& y : runge_kutta(rates, {s0, 0.0}, c.t))
                c.y.push_back(y[0] + normal(engine));
            curves.push_back(c);
        }
        const Model model = make_model(law, curves, {}, {});
        const ModelFit f = fit(model, {vmax * 1.3, km * 0.7, kmp * 1.4, keq * 0.8});
        const double truth[] = {vmax, km, kmp, keq};
        for (int j = 0; j < 4; ++j)
            cover[j].add(covered(model, f, j, truth[j]));
        // Vr's standard error from the model with Vr fitted in its place.
        const DerivedModel d = derived_model(model, 0, f.x);
        const ModelFit g = fit_model(d.model, {{d.x}, {}, false});
        cover[4].add(covered(d.model, g, d.constant, vr));
    }
    std::printf(
        "reversible Michaelis-Menten, %d sets, within 2 SE: Vmax %.1f %%, Km %.1f %%, "
        "Kmp %.1f %%, Keq %.1f %%, Vr (derived) %.1f %%\n",
        sets, cover[0].percent(), cover[1].percent(), cover[2].percent(), cover[3].percent(),
        cover[4].percent());
}

// ---- The full scheme at [E] = Km ----

void full_scheme_truth(int sets) {
    const double k1 = 0.5, km1 = 5.0, kcat = 5.0, e0 = 20.0, km = (km1 + kcat) / k1, noise = 0.4;
    Mechanism file = read_mechanism_file(shipped("full_scheme"));
    // From the product's curves k1 and k-1 are told apart only by the first moments: k-1
    // held at its truth, Km and kcat measured.
    file.constants[file.constant_index("k-1")].scope = ConstantScope::HELD;
    file.constants[file.constant_index("k-1")].value = km1;
    file.fitted = {file.constant_index("k1"), file.constant_index("kcat")};
    const Law law = mechanism_law(std::make_shared<const Mechanism>(file));
    const Mechanism& m = *law.mechanism;
    const Law& steady = *law_with_id("michaelis_menten_law");
    std::mt19937_64 engine(2024);
    std::normal_distribution<double> normal(0.0, noise);
    Tally cover, biased;
    double bias_sum = 0.0;
    for (int set = 0; set < sets; ++set) {
        std::vector<ModelCurve> curves;
        for (double s0 : {10.0, 20.0, 40.0, 80.0, 160.0}) {
            ModelCurve c;
            c.name = std::to_string(s0);
            c.s0 = s0;
            c.observed = Observed::PRODUCT;
            c.initial.assign(m.species.size(), 0.0);
            c.initial[m.species_index("E")] = e0;
            c.observation = m.observation("product")->factor;
            for (int i = 1; i <= 20; ++i) {
                c.t.push_back(0.1 * i);
                c.point.push_back(i);
            }
            const Rates rates = [&](const std::vector<double>& y) {  // E, S, ES, P
                const double v1 = k1 * y[0] * y[1] - km1 * y[2], v2 = kcat * y[2];
                return std::vector<double>{-v1 + v2, -v1, v1 - v2, v2};
            };
            for (const std::vector<double>& y : runge_kutta(rates, {e0, s0, 0.0, 0.0}, c.t))
                c.y.push_back(y[3] + normal(engine));
            curves.push_back(c);
        }
        const Model model = make_model(law, curves, {}, {});
        const ModelFit f = fit(model, {k1 * 1.5, kcat * 0.7});
        const DerivedModel d = derived_model(model, 0, f.x);
        const ModelFit g = fit_model(d.model, {{d.x}, {}, false});
        cover.add(covered(d.model, g, d.constant, km));
        // The steady-state law on the same curves: Vmax = kcat [E].
        const Model law_model = make_model(steady, curves, {}, {});
        const ModelFit s = fit(law_model, {km, kcat * e0});
        const ConstantResult& c = s.constants[law_model.law_parameters[0][0]];
        const double off = (c.value - km) / c.standard_error;
        bias_sum += off;
        biased.add(std::fabs(off) > 5.0);
    }
    std::printf(
        "full scheme at [E] = Km, %d sets: Km (derived) within 2 SE %.1f %%; the "
        "steady-state law's Km off by %.1f SE on average, by more than 5 SE in %.1f %%\n",
        sets, cover.percent(), bias_sum / sets, biased.percent());
}

}  // namespace

int main(int argc, char** argv) {
    const int sets = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string only = argc > 2 ? argv[2] : "";
    if (sets <= 0 || argc > 3) {
        std::fprintf(stderr, "usage: mechanism_coverage [SETS [inhibitors|reversible|full]]\n");
        return 2;
    }
    if (only.empty() || only == "inhibitors") {
        inhibitor_series_truth("competitive", INFINITY, sets);
        inhibitor_series_truth("mixed", 30.0, sets);
    }
    if (only.empty() || only == "reversible") reversible_truth(sets);
    if (only.empty() || only == "full") full_scheme_truth(sets);
    return 0;
}
