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

// velkor's step is stable while the rate's slope times the step, Vmax / Km x 0.01, stays
// below about this.
constexpr double STABLE_SLOPE = 0.85;

FreeFit estimate(const Problem& problem, const ImportOptions& options) {
    const FreeFit provisional = provisional_free_fit(problem);
    return options.refine_fit != nullptr ? options.refine_fit(problem, provisional) : provisional;
}

bool stable_step(const FreeFit& fit, const formats::Unit&) {
    return !(fit.km > 0.0 && fit.vmax / fit.km * STEP >= STABLE_SLOPE);
}

std::string step_slope(const FreeFit& fit, const formats::Unit&) {
    return "Vmax / Km x 0.01 = " + formats::brief_number(fit.vmax / fit.km * STEP) +
           " for the estimate, where its step is stable only below " +
           formats::brief_number(STABLE_SLOPE);
}

// The next finer of h, min, s.
bool finer_unit(const formats::Unit& unit, formats::Unit& finer) {
    if (unit.factor > 60.0)
        finer = *formats::time_unit("min");
    else if (unit.factor > 1.0)
        finer = *formats::time_unit("s");
    else
        return false;
    return true;
}

}  // namespace

formats::Dataset read_source(const std::string& bytes, const ImportOptions& options) {
    const formats::SniffedSource sniffed = formats::sniff_source(bytes, options.source);
    check_options_fit(sniffed.kind, options);
    std::optional<formats::PlateLayout> layout;
    formats::TableOptions table = options.table;
    if (!options.layout_sheet.empty() && options.layout.empty())
        throw UsageError("--layout-sheet names a sheet of the --layout workbook: give --layout");
    if (!options.layout.empty()) {
        layout = formats::read_plate_layout(options.layout_bytes, options.layout,
                                            options.table.conc_unit, options.layout_sheet);
        table.layout = &*layout;
    } else if (sniffed.kind == SourceKind::workbook) {
        // A workbook that holds its plate map (Magellan's "Well assignment" sheet) needs no
        // --layout.
        layout = formats::well_assignment_layout(bytes, options.source, options.table.conc_unit);
        if (layout) table.layout = &*layout;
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
    r.fit = estimate(r.problem, options);
    // velkor's fixed step must be stable for the estimate: a unit too coarse for it gives
    // velkor the step's Km, not the data's, so a finer one is taken.
    formats::Unit finer;
    while (!options.build.time_unit && !stable_step(r.fit, r.problem.time) &&
           finer_unit(r.problem.time, finer)) {
        const std::string why = "time unit " + r.problem.time.name +
                                " too coarse for velkor: " + step_slope(r.fit, r.problem.time) +
                                ", so " + finer.name;
        BuildOptions build = options.build;
        build.time_unit = finer;
        build.time_unit_reason = "chosen for velkor's step";
        r.problem = build_problem(r.set, build);
        assign_file_names(r.problem);
        r.problem.time_choice.insert(r.problem.time_choice.begin(), why);
        r.fit = estimate(r.problem, options);
    }
    r.files.emplace_back("params.txt", parameter_file_text(r.problem, r.fit, options.source));
    for (const ProblemCurve& curve : r.problem.curves)
        r.files.emplace_back(curve.file, curve_file_text(curve, r.problem));
    r.files.emplace_back(EXPERIMENT_FILE,
                         experiment_text(experiment_record(r.set, r.problem, r.fit, bytes)));
    r.summary = import_summary(r.set, r.problem, r.fit);
    return r;
}

}  // namespace velkor_import
