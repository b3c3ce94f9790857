// The measured time courses of one species from an EnzymeML v2 document (JSON).
//
// The species is chosen as enzymeml_species.h says: a substrate's entries give substrate
// curves, a product's (a document holding only the product's course) product curves whose S0
// is the substrate's `prepared` in the same measurement. One curve per measurement entry of
// that species with data; entries marked is_simulated are model curves and are not read. Units
// come from base_units, checked against their names (enzymeml_units.h); `prepared` is the
// nominal S0; the enzyme's `prepared` (else `initial`) is kept with each curve. The data type
// may be a word or an ontology term (enzymeml_terms.h): concentrations are read as they are,
// absorbances and fluorescence only with the signal per concentration (--signal-per-conc).
// JSON-LD keys, unknown keys and nulls in optional fields are ignored; a null sample is a
// point left out.
#pragma once

#include <optional>
#include <string>

#include "formats/dataset.h"
#include "formats/enzymeml_units.h"

namespace formats {

struct EnzymeMLOptions {
    std::string species;
    UnitsFrom units_from = UnitsFrom::check;
    std::optional<double> signal_per_conc;  // signal per unit of concentration
    std::optional<Unit> conc_unit;          // the unit signals are converted into
};

Dataset read_enzymeml(const std::string& text, const std::string& source,
                      const EnzymeMLOptions& options);
Dataset read_enzymeml(const std::string& text, const std::string& source,
                      const std::string& species);

// Shared with the v1 archive: a signal's values as concentrations, and the unit they are in.
// Throws InputError (naming `where`) when no factor or no unit is given.
void convert_signal(SourceCurve& curve, const std::string& word,
                    const std::optional<Unit>& data_unit, const EnzymeMLOptions& options,
                    const std::string& where);

}  // namespace formats
