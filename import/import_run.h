// One import in memory: the sources' bytes to the files of the problem folder and the text
// printed, without touching the file system (so tests and fuzz targets run it whole).
//
// The kind of each source is told by its first bytes (formats/source_kind.h): an EnzymeML
// document (JSON), an EnzymeML v1 archive, a workbook, or text (a plate export or a table).
// Options that only one kind can use are refused for the others.
//
// Several sources go into one folder, each a plate: its curves carry the label `plate` (the
// source's file name without extension) and their files its name before theirs. The layouts:
// none; one for every source (without a `plate` column, or with one source); one whose `plate`
// column assigns each well to a source; or one per source, in order.
//
// Then, in this order: the standards' calibration converts the signals (calibration.h), the
// problem is built with the command line's selection of reads (problem_builder.h), the
// estimate is made, each curve is triaged (curve_verdicts.h), and the files and the summary
// are written.
#pragma once

#include <string>
#include <vector>

#include "formats/dataset.h"
#include "import/calibration.h"
#include "import/curve_verdicts.h"
#include "import/free_fit.h"
#include "import/import_options.h"
#include "import/problem.h"
#include "import/problem_folder.h"

namespace velkor_import {

// The mechanism file written beside the curves of an EnzymeML document.
constexpr const char* DOCUMENT_MECHANISM = "mechanism.txt";

// A file the import reads: its name as given and its bytes.
struct InputFile {
    std::string file, bytes;
};

// What the summary and the description say of each source.
struct SourceSummary {
    std::string file, plate, layout;
    std::string kind, format, species_id;
    long long bytes = 0;
    std::string crc32;
    std::vector<std::string> notes;
    std::vector<formats::LeftOut> regions_left_out;
};

struct ImportResult {
    formats::Dataset set;  // every source's curves, each tagged with its source
    std::vector<SourceSummary> sources;
    std::vector<Calibration> calibrations;
    std::vector<MeasuredBlank> blanks;
    Problem problem;
    FreeFit fit;
    Verdicts verdicts;
    Files files;  // params.txt, the curve files, experiment.json, mechanism.txt
    std::string summary;
};

// Throws formats::InputError or UsageError.
ImportResult run_import(const std::vector<InputFile>& sources,
                        const std::vector<InputFile>& layouts, const ImportOptions& options);
// One source, options.source, with options.layout_bytes as its layout where options.layout
// names one.
ImportResult run_import(const std::string& bytes, const ImportOptions& options);
// The steps after reading one source already read (the tests' and fuzz targets' own reads):
// its values must be signals (factor 1) where set.standards calibrate them.
// `bytes`: the source's, for the checksum the description records.
ImportResult finish_import(formats::Dataset set, const ImportOptions& options,
                           const std::string& bytes = "");

// The plate a source's file names: its name without folders and extension.
std::string plate_of(const std::string& file);

}  // namespace velkor_import
