/*
 * Chooses which species with a time course is read, then decides from the reactions whether it is
 * a substrate or a product. choose_species first picks the name with chosen. It then builds Routes
 * over the reactions and walks every route from every small molecule, which records which species
 * are consumed and which are formed from which. That record classifies the species, and by_steps
 * is used only when no route touches it. The search is capped by ROUTE_BUDGET across all routes
 * together and by MAX_DEPTH along each route.
 */
#include "formats/enzymeml_species.h"

#include <algorithm>
#include <map>

#include "formats/dataset.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

std::string chosen(const std::set<std::string>& found, const std::string& requested,
                   const std::string& source) {
    // The list follows the set's sorted order and only feeds the error messages.
    std::string list;
    for (const std::string& s : found)
        list += (list.empty() ? "" : ", ") + printable(s);
    // A requested name takes precedence over the single-species rule, but it must be one of the
    // species with a time course.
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

using Side = std::vector<std::pair<std::string, double>>;

// One step taken one way: what goes in, what comes out.
struct Step {
    // An index into the reactions, shared by both directions of a reversible reaction, so marking
    // it used bars both directions.
    std::size_t reaction;
    // Points into the caller's ReactionRoles, which must outlive this Routes.
    const Side* in;
    const Side* out;
};

// One way a species Y is formed; formed_ keeps, for each Y, at most one entry per `from` species.
struct Formed {
    std::string from;  // the species consumed
    double stoichiometry;
    std::string reaction;  // the step that released it
    // The count of species with a negative net balance when Y was released, counting `from`
    // itself.
    int consumed;          // species the route consumes, from among them
};

// Of two routes from one species, the more direct: fewer species consumed with it (a route
// through a product's own hydrolysis consumes that product too), then more formed per unit.
bool more_direct(const Formed& a, const Formed& b) {
    return a.consumed != b.consumed ? a.consumed < b.consumed : a.stoichiometry > b.stoichiometry;
}

class Routes {
  public:
    Routes(const std::vector<ReactionRoles>& reactions, const SpeciesFacts& facts)
        : reactions_(reactions), facts_(facts) {
        for (std::size_t r = 0; r < reactions.size(); ++r) {
            // Each reaction gives a forward step, and a reverse step only when it is reversible
            // and holds an enzyme form, so S <-> P without a form is taken only as written.
            const bool carried =
                touches_form(reactions[r].reactants) || touches_form(reactions[r].products);
            steps_.push_back({r, &reactions[r].reactants, &reactions[r].products});
            if (reactions[r].reversible && carried)
                steps_.push_back({r, &reactions[r].products, &reactions[r].reactants});
        }
    }

    // Every route from every small molecule: who is consumed, who is formed from whom.
    void walk() {
        // Example: for E + S -> ES and ES -> E + P, the walk starts at step 0 with X = S and bars
        // E. The net is S = -1, and ES carries the route to step 1, where P = +1. So S is consumed
        // and P is formed from S with stoichiometry 1, and the route ends at the barred E.
        for (const Step& start : steps_)
            for (const auto& [x, n] : *start.in)
                if (!form(x)) {
                    std::map<std::string, double> net;
                    std::vector<bool> used(reactions_.size(), false);
                    std::set<std::string> barred;
                    for (const auto& [s, m] : *start.in)
                        if (form(s)) barred.insert(s);
                    follow(start, x, net, used, barred, 0);
                }
    }

    bool consumed(const std::string& s) const { return consumed_.count(s) > 0; }
    const std::vector<Formed>* formed(const std::string& s) const {
        const auto it = formed_.find(s);
        return it == formed_.end() ? nullptr : &it->second;
    }

  private:
    // This bounds one route's chain of steps, while spent_ bounds all routes together.
    static constexpr int MAX_DEPTH = 16;

    bool form(const std::string& s) const { return facts_.enzyme_forms.count(s) > 0; }
    bool touches_form(const Side& side) const {
        return std::any_of(side.begin(), side.end(), [&](const auto& p) { return form(p.first); });
    }

    // net is passed by value, so each branch keeps its own balance; used and barred are shared and
    // are restored before returning.
    void follow(const Step& step, const std::string& x, std::map<std::string, double> net,
                std::vector<bool>& used, std::set<std::string>& barred, int depth) {
        // The counter rises before the depth test. Once the budget is spent, every remaining call
        // returns at once, and routes left unexplored count as no route.
        if (++spent_ > ROUTE_BUDGET || depth > MAX_DEPTH) return;
        used[step.reaction] = true;
        for (const auto& [s, n] : *step.in)
            if (!form(s)) net[s] -= n;
        for (const auto& [s, n] : *step.out)
            if (!form(s)) net[s] += n;
        // Only species on this step's out side are tested, but against the balance of the whole
        // route so far.
        if (net[x] < 0)
            for (const auto& [y, n] : *step.out)
                if (!form(y) && y != x && net[y] > 0) {
                    consumed_.insert(x);
                    int inputs = 0;
                    for (const auto& [s, balance] : net)
                        inputs += balance < 0;
                    auto& list = formed_[y];
                    // The stoichiometry is the ratio of the balances: net Y = 2 against net X = -1
                    // gives 2.
                    const Formed found{x, net[y] / -net[x], reactions_[step.reaction].id, inputs};
                    const auto same = std::find_if(list.begin(), list.end(),
                                                   [&](const Formed& f) { return f.from == x; });
                    // A later route from the same X replaces the stored one only when more_direct
                    // prefers it, so ties keep the first route found.
                    if (same == list.end())
                        list.push_back(found);
                    else if (more_direct(found, *same))
                        *same = found;
                }
        // Only enzyme forms carry the route on, each once per route, so a cycle through the same
        // form cannot loop.
        for (const auto& out : *step.out) {
            const std::string& carrier = out.first;
            if (!form(carrier) || barred.count(carrier)) continue;
            barred.insert(carrier);
            for (const Step& next : steps_)
                if (!used[next.reaction] &&
                    std::any_of(next.in->begin(), next.in->end(),
                                [&](const auto& p) { return p.first == carrier; }))
                    follow(next, x, net, used, barred, depth + 1);
            barred.erase(carrier);
        }
        used[step.reaction] = false;
    }

    const std::vector<ReactionRoles>& reactions_;
    const SpeciesFacts& facts_;
    std::vector<Step> steps_;
    std::set<std::string> consumed_;
    std::map<std::string, std::vector<Formed>> formed_;
    long spent_ = 0;
};

// A species missing from the order ranks after every listed species.
std::size_t rank(const SpeciesFacts& facts, const std::string& s) {
    const auto it = std::find(facts.order.begin(), facts.order.end(), s);
    return static_cast<std::size_t>(it - facts.order.begin());
}

// The old reading by single steps, for a species no route reaches.
void by_steps(const std::vector<ReactionRoles>& reactions, const SpeciesFacts& facts,
              SpeciesChoice& choice) {
    const ReactionRoles* forming = nullptr;
    for (const ReactionRoles& r : reactions) {
        // A reactant role in any reaction makes the species a substrate, even after a forming
        // reaction was seen; otherwise the first forming reaction in list order decides.
        for (const auto& [species, n] : r.reactants)
            if (species == choice.species) return;  // consumed somewhere: a substrate
        for (const auto& [species, n] : r.products)
            if (species == choice.species && !forming) forming = &r;
    }
    if (!forming) return;
    const auto from =
        std::find_if(forming->reactants.begin(), forming->reactants.end(),
                     [&](const auto& p) { return !facts.enzyme_forms.count(p.first); });
    // When the forming reaction has only enzyme forms as reactants, the species stays a substrate.
    if (from == forming->reactants.end()) return;
    choice.product = true;
    choice.reaction = forming->id;
    choice.substrate = from->first;
    double made = 1.0;
    for (const auto& [species, n] : forming->products)
        if (species == choice.species) made = n;
    // Example: reading B from 2 A -> B gives 1 / 2 = 0.5; a zero or negative coefficient gives 1.
    choice.stoichiometry = made > 0 && from->second > 0 ? made / from->second : 1.0;
}

}  // namespace

SpeciesChoice choose_species(const std::set<std::string>& with_courses,
                             const std::vector<ReactionRoles>& reactions,
                             const std::string& requested, const std::string& source,
                             const SpeciesFacts& facts) {
    SpeciesChoice choice;
    choice.species = chosen(with_courses, requested, source);
    Routes routes(reactions, facts);
    routes.walk();
    const std::vector<Formed>* formed = routes.formed(choice.species);
    const bool consumed = routes.consumed(choice.species);
    if (!formed && !consumed) {
        by_steps(reactions, facts, choice);
        return choice;
    }
    // A species that is only consumed, or both consumed and put in by some measurement, stays a
    // substrate.
    if (!formed || (consumed && facts.put_in.count(choice.species))) return choice;
    // Among equal ranks, min_element keeps the earliest entry, so the order in which routes were
    // found breaks ties.
    const Formed& first =
        *std::min_element(formed->begin(), formed->end(), [&](const Formed& a, const Formed& b) {
            return rank(facts, a.from) < rank(facts, b.from);
        });
    choice.product = true;
    choice.substrate = first.from;
    choice.stoichiometry = first.stoichiometry > 0 ? first.stoichiometry : 1.0;
    choice.reaction = first.reaction;
    return choice;
}

}  // namespace formats
