// One import in memory: the source's bytes to the files of the problem folder and the text
// printed, without touching the file system (so tests and fuzz targets run it whole).
//
// The kind of source is told by its first bytes (formats/source_kind.h): an EnzymeML document
// (JSON), an EnzymeML v1 archive, a workbook, or text (a plate export or a table). Options
// that only one kind can use are refused for the others.
#pragma once

#include <string>

#include "formats/dataset.h"
#include "import/free_fit.h"
#include "import/import_options.h"
#include "import/problem.h"
#include "import/problem_folder.h"

namespace velkor_import {

struct ImportResult {
    formats::Dataset set;
    Problem problem;
    FreeFit fit;
    Files files;  // params.txt, the curve files, experiment.json
    std::string summary;
};

// Throws formats::InputError or UsageError.
ImportResult run_import(const std::string& bytes, const ImportOptions& options);
// The source read into curves, the layout and the choice of wells applied.
formats::Dataset read_source(const std::string& bytes, const ImportOptions& options);
// The steps after reading: the problem, its files and the summary.
// `bytes`: the source's, for the checksum the description records.
ImportResult finish_import(formats::Dataset set, const ImportOptions& options,
                           const std::string& bytes = "");

}  // namespace velkor_import
