// The command line of velkor-import.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "formats/enzymeml_reader.h"
#include "formats/table_options.h"
#include "import/free_fit.h"
#include "import/problem.h"
#include "import/problem_builder.h"
#include "import/read_selection.h"

namespace velkor_import {

// Bad usage: the message is printed with the usage text, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ImportOptions {
    std::string source;                // the first SOURCE, as named
    std::vector<std::string> sources;  // every SOURCE (files or folders), in order
    std::string output, species;
    BuildOptions build;
    formats::TableOptions table;
    formats::UnitsFrom units_from = formats::UnitsFrom::check;
    std::string layout;                // the first --layout: the file, as named
    std::vector<std::string> layouts;  // every --layout, in order
    std::string layout_sheet;          // --layout-sheet: a workbook layout's sheet
    std::string layout_bytes;          // a one-source import's layout's bytes, read by the caller
    std::string wells, exclude;        // --wells; --exclude of curves (lists without ':')
    bool extrapolate = false;          // convert signals beyond the standards' range
    int threads = 1;                   // the estimate's and the triage's budget
    std::string table_only;            // the first option given that only a table can use
    std::string workbook_only;         // --sheet, when given
    std::string enzymeml_only;         // --species or --units-from, when given
    bool force = false;
    bool help = false;
    bool version = false;
    // Refines the provisional estimate the parameter file is centred on; none in the tests
    // and the fuzz targets, which run the import alone.
    FreeFit (*refine_fit)(const Problem& problem, const FreeFit& provisional,
                          int threads) = nullptr;
};

ImportOptions parse_import_options(const std::vector<std::string>& args);
const char* usage_text();

}  // namespace velkor_import
