// What a free-text column header says about its curve, as people write them:
//
//   "Acarbose 0 mg/ml substrate 0.1 mM"   S0 0.1 mM; the amount Acarbose = 0 mg/ml
//   "S0 = 50 µM", "50uM", "[S] 2.5 mM"     S0 alone
//   "wild type 50 uM rep 2"                S0 50 uM; the words "wild type rep 2"
//
// A number followed by a unit is an amount; the words before it name it. An amount in a molar
// unit (M, mM, µM, nM, mol/L ...) is S0 when it is the only one, or the one named as the
// substrate's (S0, S, [S], substrate); every other amount (an inhibitor's mg/ml, a second
// molar concentration) is kept with its name as a numeric label. Several molar amounts and
// none named the substrate's: no S0, and `ambiguous` lists them. Well names ("A1", "(A01)")
// are the well's, not words of the header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dataset.h"
#include "formats/table_cells.h"

namespace formats {

struct HeaderText {
    std::optional<Concentration> s0;  // with its unit
    std::vector<NamedAmount> amounts;
    std::string words;      // the other words, in order, joined by one blank
    std::string ambiguous;  // "0.2 mM, 1 mM": several molar amounts, none the substrate's
};

HeaderText read_header_text(std::string_view header, bool decimal_comma);

// A unit of an amount in a header: a molar unit, a mass per volume (mg/ml, g/L, µg/mL), %,
// or an activity per volume (U/ml).
bool amount_unit(std::string_view text);

}  // namespace formats
