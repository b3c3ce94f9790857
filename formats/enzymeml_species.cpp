#include "formats/enzymeml_species.h"

#include "formats/dataset.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

std::string chosen(const std::set<std::string>& found, const std::string& requested,
                   const std::string& source) {
    std::string list;
    for (const std::string& s : found)
        list += (list.empty() ? "" : ", ") + printable(s);
    if (!requested.empty()) {
        if (!found.count(requested))
            throw InputError(source + ": species '" + printable(requested) +
                             "' has no time course; species with time courses: " +
                             (list.empty() ? "none" : list));
        return requested;
    }
    if (found.size() == 1) return *found.begin();
    if (found.empty()) throw InputError(source + ": no species has a time course");
    throw InputError(source + ": several species have time courses (" + list +
                     "): name the substrate with --species");
}

}  // namespace

SpeciesChoice choose_species(const std::set<std::string>& with_courses,
                             const std::vector<ReactionRoles>& reactions,
                             const std::string& requested, const std::string& source) {
    SpeciesChoice choice;
    choice.species = chosen(with_courses, requested, source);
    const ReactionRoles* forming = nullptr;
    for (const ReactionRoles& r : reactions) {
        for (const auto& [species, n] : r.reactants)
            if (species == choice.species) return choice;  // consumed somewhere: a substrate
        for (const auto& [species, n] : r.products)
            if (species == choice.species && !forming) forming = &r;
    }
    if (!forming || forming->reactants.empty()) return choice;
    choice.product = true;
    choice.reaction = forming->id;
    choice.substrate = forming->reactants.front().first;
    double made = 1.0;
    for (const auto& [species, n] : forming->products)
        if (species == choice.species) made = n;
    const double used = forming->reactants.front().second;
    choice.stoichiometry = made > 0 && used > 0 ? made / used : 1.0;
    return choice;
}

}  // namespace formats
