// Which species of an EnzymeML document (either form) is read, and as what.
//
// The species is the one named (--species) or else the only one with a measured time course
// (none, or several: refused, listing them). A species that some reaction forms and none
// consumes is a product: its curves are the product's course, P = n (S0 - S), with the
// reaction's first reactant as the substrate (whose amount put in is S0) and n the product's
// stoichiometry over the substrate's (1 when the reaction does not say).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace formats {

struct ReactionRoles {
    std::string id;
    std::vector<std::pair<std::string, double>> reactants, products;  // species, stoichiometry
};

struct SpeciesChoice {
    std::string species;
    bool product = false;
    std::string substrate;  // of a product: the species whose S0 it has
    double stoichiometry = 1.0;
    std::string reaction;
};

SpeciesChoice choose_species(const std::set<std::string>& with_courses,
                             const std::vector<ReactionRoles>& reactions,
                             const std::string& requested, const std::string& source);

}  // namespace formats
