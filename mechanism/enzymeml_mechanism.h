// An EnzymeML document's reactions and kinetic laws as a mechanism file (docs/09-mechanisms.md)
// for the user to read, edit and fit to the document's measured species:
//
//   EnzymeML v2 (JSON)      `reactions` (reactants and products, or the older signed `species`
//                           list; `kinetic_law.equation`), `equations` (ode: dX/dt; assignment:
//                           a helper rate), `parameters` (value, else initial_value; `fit:
//                           false` held);
//   EnzymeML v1 (.omex)     the SBML model's reactions, their kineticLaw MathML (with its local
//                           parameters, renamed where they clash), rate and assignment rules,
//                           the model's parameters.
//
// Where some reaction has a kinetic law (or a species an equation), the file is of rate
// expressions: each law a helper rate named after its reaction, each species' rate the sum of
// its reactions' laws times its stoichiometry (a reaction without a law gets mass action,
// written out). Where none has, the reactions are written as mass action, each with constants
// k_ID (and k_ID_back when reversible) started at 1. Python's ** becomes ^.
//
// The substrate (the first measured species some reaction consumes, else the first reactant)
// starts at each curve's S0, a protein at the curve's enzyme concentration, every other species
// at the amount every measurement prepared of it (0 where they differ, noted); each measured
// species is observed by its id. Kinetic laws are read as rates of concentration: the
// compartments' volumes are not applied. The text written is read back before it is handed on,
// so what cannot be fitted (a name the document never declares, a function muParser lacks) is
// refused here, with the document named.
#pragma once

#include <string>

// `bytes`: the document (a v1 archive starts "PK"); `source` names it in messages. Throws
// formats::InputError.
std::string enzymeml_mechanism(const std::string& bytes, const std::string& source);

// MathML nested deeper than this is refused: no kinetic law comes near it.
constexpr int MAX_MATH_DEPTH = 64;
