// Which species of an EnzymeML document (either form) is read, and as what.
//
// The species is the one named (--species) or else the only one with a measured time course
// (none, or several: refused, listing them).
//
// Whether it is a substrate or a product follows the overall reactions, not the single steps
// it appears in: a mechanism with enzyme complexes binds its substrate in a reversible step
// (often written as the complex's dissociation, E.S <-> E + S) and releases its products in
// later ones. The enzyme's forms (proteins and complexes) carry a route from one step to the
// next: starting where a small molecule X goes in, the route follows the enzyme's forms
// through the steps (irreversible ones forwards, reversible ones either way, no step twice,
// never back into the form X bound to) and keeps the net balance of the small molecules. Where
// a step leaves X consumed (net below 0) and releases Y (net above 0), X is consumed overall
// and Y formed from X, with the stoichiometry of the two balances. A reversible step without
// an enzyme form (S <-> P) counts as written.
//
//   consumed and never formed              a substrate
//   formed and never consumed              a product: its course is P = n (S0 - S), with the
//                                          substrate the first species (document order) that
//                                          forms it, whose amount put in is S0
//   both                                   a product when no measurement puts any of it in,
//                                          else a substrate
//   neither (no route)                     by its steps: a product when a step forms it and
//                                          none consumes it, from that step's first reactant
//                                          that is no enzyme form; else a substrate
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace formats {

struct ReactionRoles {
    std::string id;
    std::vector<std::pair<std::string, double>> reactants, products;  // species, stoichiometry
    bool reversible = false;
};

// What the document says of its species beyond the reactions.
struct SpeciesFacts {
    std::set<std::string> enzyme_forms;  // proteins and complexes
    std::vector<std::string> order;      // species in the document's order
    std::set<std::string> put_in;        // species some measurement starts with above 0
};

struct SpeciesChoice {
    std::string species;
    bool product = false;
    std::string substrate;  // of a product: the species whose S0 it has
    double stoichiometry = 1.0;
    std::string reaction;  // the step that releases it, or "r1 via ..." for a route
};

// Routes cost at most this many steps of the search over a document (a fuzzed document may
// hold thousands of reactions): what is left unexplored counts as no route.
constexpr long ROUTE_BUDGET = 200000;

SpeciesChoice choose_species(const std::set<std::string>& with_courses,
                             const std::vector<ReactionRoles>& reactions,
                             const std::string& requested, const std::string& source,
                             const SpeciesFacts& facts = {});

}  // namespace formats
