// The mechanism file's reader (mechanism/mechanism_reader.h): any bytes are read or refused with
// InputError. A mechanism read is whole (every index it holds in range), its derived constants
// and rates evaluate at the values written, and its species are integrated a little way with
// their sensitivities by every fitted constant: NaN may come out, a crash or a hang may not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dataset.h"
#include "mechanism/derived_constants.h"
#include "mechanism/mechanism_reader.h"
#include "mechanism/mechanism_solution.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool species_in_range(const Mechanism& m, int s) {
    return s >= 0 && s < static_cast<int>(m.species.size());
}

bool constant_in_range(const Mechanism& m, int k) {
    return k >= 0 && k < m.size();
}

void check_whole(const Mechanism& m) {
    for (const Reaction& r : m.reactions) {
        check(constant_in_range(m, r.forward));
        check(r.backward == -1 || constant_in_range(m, r.backward));
        for (const std::vector<ReactionSpecies>* side : {&r.left, &r.right})
            for (const ReactionSpecies& s : *side)
                check(species_in_range(m, s.species) && s.coefficient >= 1 &&
                      s.coefficient <= MAX_COEFFICIENT);
    }
    for (const RateExpression& r : m.rates)
        check(r.species == -1 || species_in_range(m, r.species));
    for (const MechanismSpecies& s : m.species)
        check(s.initial.kind != InitialKind::CONSTANT || constant_in_range(m, s.initial.constant));
    for (int k : m.fitted)
        check(constant_in_range(m, k) && m.constants[k].scope != ConstantScope::HELD);
    for (const Observation& o : m.observations)
        check(o.factor.size() == m.species.size());
    check(m.form == MechanismForm::MASS_ACTION ? m.rates.empty() : m.reactions.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Mechanism m;
    try {
        m = read_mechanism(text, "mechanism.txt");
    } catch (const formats::InputError&) {
        return 0;
    }
    check_whole(m);
    std::vector<double> theta;
    for (int k : m.fitted)
        theta.push_back(m.constants[k].value);
    const ConstantValues k = constants_at(m, theta);
    check(k.k.size() == m.constants.size());
    check(derived_values(m, k.k).size() == m.derived.size());
    MechanismRun run;
    run.constants = k.k;
    for (const MechanismSpecies& s : m.species)
        run.initial.push_back(s.initial.kind == InitialKind::NUMBER ? s.initial.number : 1.0);
    check(mechanism_rates(m, run.constants, run.initial, 0.0).size() == m.species.size());
    // A short run, a few species and constants only: the integrator's cost is not the point.
    if (m.species.size() > 8 || m.fitted.size() > 8) return 0;
    for (int j : m.fitted)
        run.parameters.push_back({j, {}});
    if (!m.species.empty()) run.parameters.push_back({-1, {0}});
    const MechanismSolution y = solve_mechanism(m, run, {0.0, 0.01, 0.02}, true, true);
    check(y.y.size() == 3 * m.species.size());
    check(y.sensitivity.size() == run.parameters.size() * 3 * m.species.size());
    return 0;
}
