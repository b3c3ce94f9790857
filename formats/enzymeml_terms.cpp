/*
 * Normalises a written data type to one of the words in WORDS. Only concentration, absorbance and
 * fluorescence get a DataType, so "conversion" and the other known words keep type other.
 */
#include "formats/enzymeml_terms.h"

#include <map>

#include "formats/table_cells.h"

namespace formats {

DataTypeReading data_type_of(const std::string& written) {
    static const std::map<std::string, std::string> WORDS = {
        {"concentration", "concentration"},
        {"absorbance", "absorbance"},
        {"fluorescence", "fluorescence"},
        {"conversion", "conversion"},
        {"peakarea", "peakarea"},
        {"transmittance", "transmittance"},
        {"amount", "amount"},
        {"yield", "yield"},
        {"turnover", "turnover"},
        // ontology terms of the schema's drafts
        {"pato_0000033", "concentration"},
        {"afq_0000061", "absorbance"},
        {"pato_0000018", "fluorescence"},
        {"afq_0000226", "conversion"},
        {"afr_0001073", "peakarea"},
        {"afr_0002261", "transmittance"},
        // column types of v1 archives
        {"conc", "concentration"},
        {"feed", "concentration"},
        {"abs", "absorbance"},
        {"biomass", "amount"},
        {"peak-area", "peakarea"}};
    // Example: " PATO:0000033 " becomes "pato:0000033", then "pato_0000033", which maps to
    // concentration; an IRI is first cut after its last '/' or '#'.
    std::string key = lower_case(trimmed(written));
    const std::size_t cut = key.find_last_of("/#");
    if (cut != std::string::npos) key = key.substr(cut + 1);
    // PATO:0000033 and PATO_0000033 are the same term.
    for (char& c : key)
        if (c == ':') c = '_';
    const auto it = WORDS.find(key);
    DataTypeReading r;
    // An unknown text is kept exactly as written, case and spaces included, not as the normalised
    // key.
    r.word = it == WORDS.end() ? written : it->second;
    if (r.word == "concentration") r.type = DataType::concentration;
    if (r.word == "absorbance") r.type = DataType::absorbance;
    if (r.word == "fluorescence") r.type = DataType::fluorescence;
    return r;
}

}  // namespace formats
