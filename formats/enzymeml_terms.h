// What an EnzymeML measurement's values are, as documents write it: the words of the current
// schema (any case: "concentration", "CONCENTRATION"), the ontology terms of its drafts (an IRI,
// compared by its last segment so that http and https agree: PATO_0000033 is concentration,
// AFQ_0000061 absorbance, PATO_0000018 fluorescence) and the column types of v1 archives
// ("conc", "feed", "abs", ...).
#pragma once

#include <string>

namespace formats {

enum class DataType { concentration, absorbance, fluorescence, other };

struct DataTypeReading {
    DataType type = DataType::other;
    std::string word;  // "concentration", "absorbance", ...; the text itself when unknown
};

DataTypeReading data_type_of(const std::string& written);

// Reactions' roles in the SBML and JSON forms.
constexpr const char* SBO_PROTEIN = "SBO:0000252";
constexpr const char* SBO_COMPLEX = "SBO:0000296";
constexpr const char* SBO_MACROMOLECULAR_COMPLEX = "SBO:0000297";

}  // namespace formats
