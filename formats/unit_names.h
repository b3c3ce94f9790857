// Units as their names spell them, in the grammar EnzymeML writers use: factors separated by
// blanks, those after " / " in the denominator ("umole / l min" is µmol/(L·min)); each factor
// a prefix (f p n u µ m c d k) and a unit (mole or mol, l or litre, M for mol/L, s, min, h, g,
// K, C). Read as exponents of the base kinds and a factor to mole, litre, second, gram.
//
// A name is one witness of a unit; the base units (multiplier x 10^scale x kind)^exponent are
// another. When both are readable and disagree, EnzymeML documents are refused unless told
// which to take (see enzymeml_units.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

struct UnitReading {
    std::map<std::string, double> exponents;  // "mole": 1, "litre": -1
    double factor = 1.0;                      // to mole, litre, second, gram
};

// nullopt when the name does not follow the grammar (free text: it is then no witness).
std::optional<UnitReading> unit_from_name(std::string_view name);

}  // namespace formats
