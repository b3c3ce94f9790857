/*
 * Linear lookups by exact name over a Mechanism's species, constants and observations: the first
 * match wins, and -1 or null means there is none.
 */
#include "mechanism/mechanism.h"

int Mechanism::species_index(const std::string& name) const {
    for (std::size_t s = 0; s < species.size(); ++s)
        if (species[s].name == name) return static_cast<int>(s);
    return -1;
}

int Mechanism::constant_index(const std::string& name) const {
    for (std::size_t k = 0; k < constants.size(); ++k)
        if (constants[k].name == name) return static_cast<int>(k);
    return -1;
}

const Observation* Mechanism::observation(const std::string& what) const {
    for (const Observation& o : observations)
        if (o.what == what) return &o;
    return nullptr;
}
