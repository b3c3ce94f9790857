// EnzymeML v1: a COMBINE archive (.omex), a ZIP of an SBML document and one headerless CSV
// file per measurement.
//
// manifest.xml names the SBML document (the entry of the SBML format marked master, else the
// first of that format). Its model gives the unit definitions, the species (SBO:0000252 a
// protein: the enzyme) and the reactions (reactants, products, stoichiometries); the
// enzymeml:data annotation on listOfReactions (both namespaces of v1, both spellings of its
// lists) gives the column layouts, the measurements with their initial amounts (initConc: the
// nominal S0, the enzyme's concentration) and the data files. Each CSV column of the chosen
// species (see enzymeml_species.h) is one curve, replicate columns of one measurement included;
// columns marked isCalculated are model curves and are not read. Units as in v2
// (enzymeml_units.h); `abs` columns are absorbances, read with --signal-per-conc.
#pragma once

#include <string>

#include "formats/dataset.h"
#include "formats/enzymeml_reader.h"

namespace formats {

Dataset read_enzymeml_archive(const std::string& bytes, const std::string& source,
                              const EnzymeMLOptions& options);

class ZipArchive;
// The archive's SBML document as the reader finds it: the entry of the SBML format that
// manifest.xml marks master, else its first, else experiment.xml or model.xml. Throws InputError.
std::string enzymeml_sbml_entry(const ZipArchive& zip, const std::string& source);

}  // namespace formats
