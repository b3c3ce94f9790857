#include "import/import_run.h"

#include "formats/curve_selection.h"
#include "formats/enzymeml_archive.h"
#include "formats/enzymeml_reader.h"
#include "formats/plate_layout.h"
#include "formats/source_kind.h"
#include "formats/table_reader.h"
#include "formats/workbook.h"
#include "import/curve_files.h"
#include "import/experiment_record.h"
#include "import/import_summary.h"
#include "import/parameter_text.h"
#include "import/provisional_fit.h"

namespace velkor_import {

namespace {

using formats::SourceKind;

// An option that the source's kind cannot use is a usage error, named.
void check_options_fit(SourceKind kind, const ImportOptions& o) {
    const bool enzymeml = kind == SourceKind::enzymeml_json || kind == SourceKind::enzymeml_archive;
    const std::string what = o.source + " is " + formats::kind_name(kind);
    if (enzymeml && !o.table_only.empty())
        throw UsageError(o.table_only + " is for tables and workbooks, and " + what);
    if (enzymeml && !o.workbook_only.empty())
        throw UsageError(o.workbook_only + " is for workbooks, and " + what);
    if (!enzymeml && !o.enzymeml_only.empty())
        throw UsageError(o.enzymeml_only + " is for EnzymeML documents, and " + what);
    if (kind == SourceKind::text && !o.workbook_only.empty())
        throw UsageError(o.workbook_only + " is for workbooks, and " + what);
}

formats::EnzymeMLOptions enzymeml_options(const ImportOptions& o) {
    formats::EnzymeMLOptions e;
    e.species = o.species;
    e.units_from = o.units_from;
    e.signal_per_conc = o.table.signal_per_conc;
    e.conc_unit = o.table.conc_unit;
    return e;
}

}  // namespace

formats::Dataset read_source(const std::string& bytes, const ImportOptions& options) {
    const formats::SniffedSource sniffed = formats::sniff_source(bytes, options.source);
    check_options_fit(sniffed.kind, options);
    std::optional<formats::PlateLayout> layout;
    formats::TableOptions table = options.table;
    if (!options.layout.empty()) {
        layout = formats::read_plate_layout(options.layout_bytes, options.layout,
                                            options.table.conc_unit);
        table.layout = &*layout;
    }
    const formats::CurveChoice choice = formats::parse_curve_choice(options.wells, options.exclude);
    formats::Dataset set;
    switch (sniffed.kind) {
        case SourceKind::enzymeml_json: {
            // JSON is UTF-8 by definition: bytes that are not are the parser's to refuse.
            const std::string text =
                sniffed.decoded.from_latin1
                    ? (bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes)
                    : sniffed.decoded.text;
            set = formats::read_enzymeml(text, options.source, enzymeml_options(options));
            break;
        }
        case SourceKind::enzymeml_archive:
            set = formats::read_enzymeml_archive(bytes, options.source, enzymeml_options(options));
            break;
        case SourceKind::workbook:
            set = formats::read_workbook(bytes, options.source, table);
            break;
        case SourceKind::text:
            set = formats::read_table_text(sniffed.decoded, options.source, table);
            break;
    }
    if (options.table.signal_per_conc) {
        bool used = false;
        for (const formats::SourceCurve& c : set.curves)
            used = used || c.signal_factor;
        if (!used && !set.curves.empty())
            set.notes.push_back("--signal-per-conc not used: the values are concentrations");
    }
    if (layout)
        formats::apply_layout(*layout, set, [&](const formats::SourceCurve& c) {
            return formats::chosen_by_wells(choice, c);
        });
    formats::select_curves(set, choice);
    return set;
}

ImportResult run_import(const std::string& bytes, const ImportOptions& options) {
    return finish_import(read_source(bytes, options), options, bytes);
}

ImportResult finish_import(formats::Dataset set, const ImportOptions& options,
                           const std::string& bytes) {
    ImportResult r;
    r.set = std::move(set);
    r.problem = build_problem(r.set, options.build);
    assign_file_names(r.problem);
    r.fit = provisional_free_fit(r.problem);
    if (options.refine_fit != nullptr) r.fit = options.refine_fit(r.problem, r.fit);
    r.files.emplace_back("params.txt", parameter_file_text(r.problem, r.fit, options.source));
    for (const ProblemCurve& curve : r.problem.curves)
        r.files.emplace_back(curve.file, curve_file_text(curve, r.problem));
    r.files.emplace_back(EXPERIMENT_FILE,
                         experiment_text(experiment_record(r.set, r.problem, r.fit, bytes)));
    r.summary = import_summary(r.set, r.problem, r.fit);
    return r;
}

}  // namespace velkor_import
