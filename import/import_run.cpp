/*
 * Turns the bytes of one or more sources into the problem folder's files and the printed summary.
 * run_import checks that the sources' plate names differ, gives each source its layout, and reads
 * each source in turn with read_one, which finds the source's kind, applies its layout and chooses
 * its wells. merge then adds the curves, standards and left-out curves to one Dataset, each tagged
 * with its source index and, when there are several sources, its plate. finish works on that
 * ImportResult in a fixed order: calibration, building the problem, the estimate (with a finer
 * time unit while velkor's step is unstable), triage, then the files with experiment.json last, so
 * that add_document_mechanism can insert mechanism.txt before it.
 */
#include "import/import_run.h"

#include <unordered_map>

#include "formats/curve_selection.h"
#include "formats/enzymeml_archive.h"
#include "formats/enzymeml_reader.h"
#include "formats/plate_layout.h"
#include "formats/source_kind.h"
#include "formats/table_cells.h"
#include "formats/table_reader.h"
#include "formats/text_encoding.h"
#include "formats/workbook.h"
#include "import/curve_files.h"
#include "import/experiment_record.h"
#include "import/import_summary.h"
#include "import/parameter_text.h"
#include "import/provisional_fit.h"
#include "mechanism/enzymeml_mechanism.h"

namespace velkor_import {

namespace {

using formats::SourceKind;

// An option that the source's kind cannot use is a usage error, named.
void check_options_fit(SourceKind kind, const ImportOptions& o, const std::string& file) {
    // Both EnzymeML kinds refuse table and workbook options, and only they accept the EnzymeML
    // options; plain text also refuses the workbook-only option.
    const bool enzymeml = kind == SourceKind::enzymeml_json || kind == SourceKind::enzymeml_archive;
    const std::string what = file + " is " + formats::kind_name(kind);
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

// The provisional fit alone when no refine_fit is set, as in the tests; otherwise it is the
// starting point that refine_fit improves on, with the threads budget.
FreeFit estimate(const Problem& problem, const ImportOptions& options) {
    const FreeFit provisional = provisional_free_fit(problem);
    return options.refine_fit != nullptr ? options.refine_fit(problem, provisional, options.threads)
                                         : provisional;
}

// Stable unless Km is positive and the slope reaches the limit; a Km of zero or below is never
// flagged. For example, Vmax / Km = 100 with the step of 0.01 named in step_slope gives 1.0, which
// is at least 0.85, so the step is unstable.
bool stable_step(const FreeFit& fit) {
    return !(fit.km > 0.0 && fit.vmax / fit.km * STEP >= STABLE_SLOPE);
}

// Called only once stable_step has failed, so Km is positive here and the division is defined.
std::string step_slope(const FreeFit& fit) {
    return "Vmax / Km x 0.01 = " + formats::brief_number(fit.vmax / fit.km * STEP) +
           " for the estimate, where its step is stable only below " +
           formats::brief_number(STABLE_SLOPE);
}

// The next finer of h, min, s.
bool finer_unit(const formats::Unit& unit, formats::Unit& finer) {
    // A factor above 60 gives min and a factor above 1 gives s; otherwise there is no finer unit
    // and `finer` is left unchanged. The false return is what stops the loop in finish, so h goes
    // to min, min goes to s, and s ends it.
    if (unit.factor > 60.0)
        finer = *formats::time_unit("min");
    else if (unit.factor > 1.0)
        finer = *formats::time_unit("s");
    else
        return false;
    return true;
}

bool plate_column(const std::string& column) {
    // Trimmed and case-blind, so " Plate " and "PLATE" both count as the plate column.
    return formats::lower_case(formats::trimmed(column)) == "plate";
}

bool has_standards(const formats::PlateLayout& layout) {
    for (const formats::LayoutEntry& e : layout.entries)
        if (e.standard) return true;
    return false;
}

// The entries of one plate of a layout whose `plate` column assigns wells to sources, that
// column dropped (the plate's label is the source's own).
formats::PlateLayout plate_part(const formats::PlateLayout& all, const std::vector<int>& source_of,
                                int source) {
    // Entries mapped to -1 or to another source are skipped. The kept entries lose their plate
    // labels, and index_entries runs again because the entry list was rebuilt.
    formats::PlateLayout part;
    part.source = all.source;
    part.description = all.description;
    for (std::size_t k = 0; k < all.entries.size(); ++k) {
        if (source_of[k] != source) continue;
        formats::LayoutEntry e = all.entries[k];
        std::vector<std::pair<std::string, std::string>> labels;
        for (auto& label : e.labels)
            if (!plate_column(label.first)) labels.push_back(std::move(label));
        e.labels = std::move(labels);
        part.entries.push_back(std::move(e));
    }
    part.index_entries();
    return part;
}

// Which source each entry of a layout with a `plate` column belongs to: the plate as the
// source's plate, its file's name, or the file as given; -1 for a plate not among the sources
// (a screen's layout used for some of its plates), said in `note`. A layout none of whose
// plates is a source is another screen's.
std::vector<int> plates_of_entries(const formats::PlateLayout& layout,
                                   const std::vector<InputFile>& sources,
                                   const std::vector<std::string>& plates, std::string& note) {
    // emplace never overwrites an existing key, so when two sources share a key the one with the
    // lower index wins. For "run/P1.csv" the keys are "P1", "run/P1.csv" and "P1.csv".
    std::unordered_map<std::string, int> named;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        named.emplace(plates[k], static_cast<int>(k));
        named.emplace(sources[k].file, static_cast<int>(k));
        const std::size_t slash = sources[k].file.find_last_of('/');
        named.emplace(
            slash == std::string::npos ? sources[k].file : sources[k].file.substr(slash + 1),
            static_cast<int>(k));
    }
    std::vector<int> source_of;
    std::vector<std::string> others;  // plates not among the sources, in the layout's order
    std::unordered_map<std::string, bool> other_seen;
    int unknown = 0;
    for (const formats::LayoutEntry& e : layout.entries) {
        std::string plate;
        // If an entry has several plate columns, the last one wins; an entry without one looks up
        // the empty name.
        for (const auto& [column, value] : e.labels)
            if (plate_column(column)) plate = value;
        const auto at = named.find(plate);
        source_of.push_back(at == named.end() ? -1 : at->second);
        if (at != named.end()) continue;
        ++unknown;
        // Each unknown plate is listed once, in the order it first appears, but `unknown` counts
        // every well.
        if (other_seen.emplace(plate, true).second) others.push_back(plate);
    }
    // Lists at most five names, each made printable, and ends with ", ..." when there are more.
    const auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (std::size_t k = 0; k < names.size() && k < 5; ++k)
            text += (k ? ", " : "") + formats::printable(names[k]);
        return text + (names.size() > 5 ? ", ..." : "");
    };
    // A layout in which every plate is unknown is an error. If only some plates are unknown, their
    // wells map to -1 and get only the note.
    if (unknown == static_cast<int>(layout.entries.size()))
        throw formats::InputError(layout.source + ": none of its plates (" + list(others) +
                                  ") is a source (the sources' plates: " + list(plates) + ")");
    if (unknown > 0)
        note = "layout " + layout.source + ": " + std::to_string(others.size()) +
               (others.size() == 1 ? " plate" : " plates") + " not among the sources (" +
               list(others) + "), " + std::to_string(unknown) +
               (unknown == 1 ? " well" : " wells") + " without a curve";
    return source_of;
}

bool layout_has_plates(const formats::PlateLayout& layout) {
    for (const formats::LayoutEntry& e : layout.entries)
        for (const auto& label : e.labels)
            if (plate_column(label.first)) return true;
    return false;
}

// A layout naming a well twice, for two plates of its plate column: a screen's layout, whose
// entries go to the source of their plate even when one source is read.
bool wells_twice(const formats::PlateLayout& layout) {
    // A well is keyed by its name when its well field is empty. The first repeated key returns
    // true.
    std::unordered_map<std::string, bool> seen;
    for (const formats::LayoutEntry& e : layout.entries)
        if (!seen.emplace(e.well.empty() ? e.name : e.well, true).second) return true;
    return false;
}

// The layout of each source (nullopt: none), as the header of import_run.h says.
std::vector<std::optional<formats::PlateLayout>> layouts_of(const std::vector<InputFile>& sources,
                                                            const std::vector<InputFile>& layouts,
                                                            const ImportOptions& options,
                                                            std::vector<std::string>& layout_names,
                                                            std::string& note) {
    std::vector<std::optional<formats::PlateLayout>> out(sources.size());
    layout_names.assign(sources.size(), "");
    // With no layouts every source gets nullopt, and --layout-sheet has nothing to name, so it is
    // refused.
    if (layouts.empty()) {
        if (!options.layout_sheet.empty())
            throw UsageError(
                "--layout-sheet names a sheet of the --layout workbook: give --layout");
        return out;
    }
    if (layouts.size() != 1 && layouts.size() != sources.size())
        throw UsageError(std::to_string(layouts.size()) + " --layout files for " +
                         std::to_string(sources.size()) +
                         " sources: give one per source, in order, or one for all of them");
    std::vector<formats::PlateLayout> read;
    for (const InputFile& l : layouts)
        read.push_back(formats::read_plate_layout(l.bytes, l.file, options.table.conc_unit,
                                                  options.layout_sheet));
    // One layout per source, with several sources: each source gets its own layout in order, with
    // no plate splitting. One layout with one source falls through to the shared case below.
    if (layouts.size() == sources.size() && layouts.size() > 1) {
        for (std::size_t k = 0; k < sources.size(); ++k) {
            out[k] = std::move(read[k]);
            layout_names[k] = layouts[k].file;
        }
        return out;
    }
    const formats::PlateLayout& one = read.front();
    // The layout is split only if it has a plate column and either there are several sources or
    // the layout repeats a well (a screen's layout read for one of its plates).
    const bool split = layout_has_plates(one) && (sources.size() > 1 || wells_twice(one));
    std::vector<std::string> names;  // what a plate column may call each source
    for (const InputFile& s : sources)
        names.push_back(plate_of(s.file));
    const std::vector<int> source_of =
        split ? plates_of_entries(one, sources, names, note) : std::vector<int>();
    // Every source records the single layout's file name. Without a split each source gets its own
    // full copy; with a split each source must get at least one well, or this throws.
    for (std::size_t k = 0; k < sources.size(); ++k) {
        layout_names[k] = layouts.front().file;
        if (!split) {
            out[k] = one;
            continue;
        }
        out[k] = plate_part(one, source_of, static_cast<int>(k));
        if (out[k]->entries.empty())
            throw formats::InputError(one.source + ": no well of plate '" + names[k] + "' (" +
                                      sources[k].file +
                                      "): its plate column names each well's "
                                      "source");
    }
    return out;
}

// An EnzymeML document's reactions and kinetic laws as a mechanism file beside the curves, for
// the user to edit and fit (velkor-report --mechanism); where they make none, the reason.
void add_document_mechanism(const InputFile& document, ImportResult& r) {
    // Inserting at end() - 1 relies on finish having already appended experiment.json as the last
    // file.
    try {
        // Before experiment.json, which stays the folder's last file.
        r.files.emplace(r.files.end() - 1, DOCUMENT_MECHANISM,
                        enzymeml_mechanism(document.bytes, document.file));
        r.summary += std::string(DOCUMENT_MECHANISM) +
                     ": the document's reactions as a mechanism, to edit and fit with "
                     "velkor-report --mechanism\n";
    } catch (const formats::InputError& e) {
        // Only an InputError is turned into a line of the summary; any other exception propagates
        // to the caller.
        r.summary += std::string("no ") + DOCUMENT_MECHANISM + ": " + e.what() + "\n";
    }
}

// One source read into curves: its layout applied and the wells chosen.
formats::Dataset read_one(const InputFile& source, const ImportOptions& options,
                          const formats::TableOptions& table_options,
                          std::optional<formats::PlateLayout>& layout,
                          const formats::CurveChoice& choice, formats::ChoiceUse* use) {
    const formats::SniffedSource sniffed = formats::sniff_source(source.bytes, source.file);
    // The check comes before anything is read, so a refused option stops the import whatever the
    // content.
    check_options_fit(sniffed.kind, options, source.file);
    formats::TableOptions table = table_options;
    // `layout` refers to the caller's slot, so a workbook's own plate map is kept for that source.
    // table.layout then points into that slot, which outlives this read.
    if (!layout && sniffed.kind == SourceKind::workbook) {
        // A workbook that holds its plate map (Magellan's "Well assignment" sheet) needs no
        // --layout.
        layout =
            formats::well_assignment_layout(source.bytes, source.file, options.table.conc_unit);
    }
    if (layout) table.layout = &*layout;
    formats::Dataset set;
    switch (sniffed.kind) {
        case SourceKind::enzymeml_json: {
            // JSON is UTF-8 by definition: bytes that are not are the parser's to refuse.
            const std::string text =
                sniffed.decoded.from_latin1
                    ? (source.bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? source.bytes.substr(3)
                                                                  : source.bytes)
                    : sniffed.decoded.text;
            set = formats::read_enzymeml(text, source.file, enzymeml_options(options));
            break;
        }
        case SourceKind::enzymeml_archive:
            set = formats::read_enzymeml_archive(source.bytes, source.file,
                                                 enzymeml_options(options));
            break;
        case SourceKind::workbook:
            set = formats::read_workbook(source.bytes, source.file, table);
            break;
        case SourceKind::text:
            set = formats::read_table_text(sniffed.decoded, source.file, table);
            break;
    }
    // The note is added only when no curve received a signal factor and there is at least one
    // curve.
    if (options.table.signal_per_conc) {
        bool used = false;
        for (const formats::SourceCurve& c : set.curves)
            used = used || c.signal_factor;
        if (!used && !set.curves.empty())
            set.notes.push_back("--signal-per-conc not used: the values are concentrations");
    }
    // The layout is applied before select_curves, with the wells choice passed as the predicate
    // that tells apply_layout which curves are chosen.
    if (layout)
        formats::apply_layout(*layout, set, [&](const formats::SourceCurve& c) {
            return formats::chosen_by_wells(choice, c);
        });
    formats::select_curves(set, choice, use);
    return set;
}

// The checksum and byte count come from the bytes given; finish_import's default of "" gives 0
// bytes.
SourceSummary summary_of(const formats::Dataset& set, const std::string& bytes) {
    SourceSummary s;
    s.file = set.source;
    s.kind = set.kind;
    s.format = set.format;
    s.species_id = set.species_id;
    s.bytes = static_cast<long long>(bytes.size());
    s.crc32 = crc32_hex(bytes);
    s.notes = set.notes;
    s.regions_left_out = set.regions_left_out;
    return s;
}

// "'A1': a blank" of plate P: "'A1' (plate P): a blank".
std::string with_plate(const std::string& left_out, const std::string& plate) {
    // "'A1': a blank" with plate P: the "': " found from index 1 is at 3, so the result is "'A1'"
    // + " (plate P)" + ": a blank". A text that does not start with a quoted name gets "plate P: "
    // in front instead.
    const std::size_t quote =
        left_out.size() > 1 && left_out[0] == '\'' ? left_out.find("': ", 1) : std::string::npos;
    if (quote == std::string::npos) return "plate " + plate + ": " + left_out;
    return left_out.substr(0, quote + 1) + " (plate " + plate + ")" + left_out.substr(quote + 1);
}

// One source's curves into the merged set: each tagged with its source and, of several, its
// plate, the first of its labels.
void merge(formats::Dataset&& one, int index, const std::string& plate, formats::Dataset& all) {
    for (formats::SourceCurve& c : one.curves) {
        c.source = index;
        // An empty plate means a single source, whose labels stay as read. Otherwise the source's
        // plate becomes the first label and any plate label the file had is dropped.
        if (!plate.empty()) {
            c.plate = plate;
            std::vector<std::pair<std::string, std::string>> labels = {{"plate", plate}};
            for (auto& label : c.labels)
                if (!plate_column(label.first)) labels.push_back(std::move(label));
            c.labels = std::move(labels);
        }
        all.curves.push_back(std::move(c));
    }
    for (formats::StandardWell& s : one.standards) {
        s.source = index;
        // Standards always get the plate, even when it is empty; the source index is what
        // calibrate uses.
        s.plate = plate;
        all.standards.push_back(std::move(s));
    }
    for (std::string& c : one.curves_left_out)
        all.curves_left_out.push_back(plate.empty() ? std::move(c) : with_plate(c, plate));
}

// The unit a blank's reads are in: the signal's, or the values'.
std::string blank_unit(const formats::Dataset& set) {
    // The first curve that has a signal factor or a known concentration unit decides. With no such
    // curve the result is "signal".
    for (const formats::SourceCurve& c : set.curves) {
        if (c.signal_factor) return "signal";
        if (c.conc.known()) return c.conc.name;
    }
    return "signal";
}

// The calibrations the standards give, and every signal converted: a source with standards by
// its own; a source without, of several, by all the standards together (said).
void calibrate(ImportResult& r, const ImportOptions& options) {
    if (r.set.standards.empty()) return;
    const int sources = static_cast<int>(r.sources.size());
    // A standard whose source is out of range joins only the pooled set, `every`.
    std::vector<std::vector<const formats::StandardWell*>> own(sources);
    std::vector<const formats::StandardWell*> every;
    for (const formats::StandardWell& s : r.set.standards) {
        if (s.source >= 0 && s.source < sources) own[s.source].push_back(&s);
        every.push_back(&s);
    }
    std::vector<int> calibration_of(sources, -1);
    int pooled = -1;
    // Each source's own calibration is added first, in source order, so its index in
    // r.calibrations follows that order.
    for (int k = 0; k < sources; ++k) {
        if (own[k].empty()) continue;
        Calibration c = fit_calibration(own[k], r.sources[k].file);
        c.plate = r.sources[k].plate;
        c.sources = {k};
        calibration_of[k] = static_cast<int>(r.calibrations.size());
        r.calibrations.push_back(std::move(c));
    }
    for (int k = 0; k < sources; ++k) {
        if (calibration_of[k] >= 0) continue;
        // The pooled calibration is fitted at most once and only if some source lacks standards.
        // For example, with standards on sources 0 and 2 of three, the calibrations are [0's, 2's,
        // pooled with sources {0, 2}], and source 1 uses index 2.
        if (pooled < 0) {
            Calibration c = fit_calibration(every, "the standards of every plate");
            c.plate = "all plates";
            for (int s = 0; s < sources; ++s)
                if (!own[s].empty()) c.sources.push_back(s);
            pooled = static_cast<int>(r.calibrations.size());
            r.calibrations.push_back(std::move(c));
        }
        calibration_of[k] = pooled;
        r.sources[k].notes.push_back(
            "no standard wells: its signals converted by the calibration of every plate's "
            "standards together");
    }
    // A calibration of one source's standards records the blank taken off its reads; pooled
    // standards each lost their own source's.
    for (Calibration& c : r.calibrations) {
        c.extrapolate = options.extrapolate;
        // Only single-source calibrations get a blank; if one source has several blanks, the last
        // one wins.
        for (const MeasuredBlank& b : r.blanks)
            if (c.sources.size() == 1 && b.source == c.sources[0])
                c.blank_subtracted = b.reads.mean;
    }
    for (formats::SourceCurve& curve : r.set.curves) {
        // Every curve's source must be a valid index here; merge sets it from the loop over the
        // sources.
        const int k = calibration_of[curve.source];
        convert_curve(curve, r.calibrations[k], k);
    }
}

ImportResult finish(ImportResult r, const ImportOptions& options) {
    // Calibration comes first because build_problem and the estimate work on the converted values.
    calibrate(r, options);
    BuildOptions build = options.build;
    if (r.sources.size() > 1)
        for (const SourceSummary& s : r.sources)
            build.source_files.push_back(s.file);
    r.problem = build_problem(r.set, build);
    r.fit = estimate(r.problem, options);
    // velkor's fixed step must be stable for the estimate: a unit too coarse for it gives
    // velkor the step's Km, not the data's, so a finer one is taken.
    formats::Unit finer;
    // Only when the user gave no time unit. Each pass rebuilds the problem with the next finer
    // unit and estimates again, and ends at s at the latest.
    while (!options.build.time_unit && !stable_step(r.fit) && finer_unit(r.problem.time, finer)) {
        const std::string why = "time unit " + r.problem.time.name +
                                " too coarse for velkor: " + step_slope(r.fit) + ", so " +
                                finer.name;
        build.time_unit = finer;
        build.time_unit_reason = "chosen for velkor's step";
        r.problem = build_problem(r.set, build);
        // The reason is inserted after the rebuild, since build_problem creates a new time_choice.
        r.problem.time_choice.insert(r.problem.time_choice.begin(), why);
        r.fit = estimate(r.problem, options);
    }
    // Each curve points at the blank measured on its source; with several matches the last index
    // is kept.
    for (ProblemCurve& curve : r.problem.curves)
        for (std::size_t b = 0; b < r.blanks.size(); ++b)
            if (r.blanks[b].source == curve.source) curve.measured_blank = static_cast<int>(b);
    r.verdicts = curve_verdicts(r.problem, options.threads);
    // The parameter file takes the first source's file and the number of other sources.
    r.files.emplace_back("params.txt", parameter_file_text(r.problem, r.fit, r.sources.front().file,
                                                           static_cast<int>(r.sources.size()) - 1));
    for (const ProblemCurve& curve : r.problem.curves)
        r.files.emplace_back(curve.file, curve_file_text(curve, r.problem));
    // experiment.json is added last, which add_document_mechanism depends on.
    r.files.emplace_back(EXPERIMENT_FILE, experiment_text(experiment_record(r, options)));
    r.summary = import_summary(r, options);
    return r;
}

}  // namespace

// Removes the folders and the last extension: "data/P1.xlsx" gives "P1" and "a.b.csv" gives "a.b".
// A leading dot is kept, so ".csv" stays ".csv".
std::string plate_of(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

ImportResult run_import(const std::vector<InputFile>& sources,
                        const std::vector<InputFile>& layouts, const ImportOptions& options) {
    if (sources.empty()) throw UsageError("no SOURCE given");
    const bool several = sources.size() > 1;
    std::vector<std::string> plates;
    std::unordered_map<std::string, std::size_t> seen;
    // Plate names are made only for several sources. Two files with the same name apart from
    // folder or extension, such as "a/P1.csv" and "b/P1.xlsx", are refused because they would both
    // be plate "P1".
    for (std::size_t k = 0; k < sources.size(); ++k) {
        plates.push_back(several ? plate_of(sources[k].file) : "");
        if (!several) continue;
        const auto [at, fresh] = seen.emplace(plates.back(), k);
        if (!fresh)
            throw formats::InputError("sources '" + sources[at->second].file + "' and '" +
                                      sources[k].file + "' are both plate '" + plates.back() +
                                      "': a plate is named after its file, so their names must "
                                      "differ");
    }
    std::vector<std::string> layout_names;
    std::string layout_note;
    std::vector<std::optional<formats::PlateLayout>> layout =
        layouts_of(sources, layouts, options, layout_names, layout_note);
    formats::TableOptions table = options.table;
    bool standards = false;
    for (const auto& l : layout)
        standards = standards || (l && has_standards(*l));
    // If any layout has standard wells, the values are read unconverted (a factor of 1), and a
    // concentration unit missing from the command line is taken from the first standard entry that
    // has one.
    if (standards) {
        // The standards calibrate the signal: every value is read as it is, a signal per
        // concentration of 1, and converted once the calibration is made.
        if (options.table.signal_per_conc)
            throw UsageError(
                "--signal-per-conc and the layout's standard wells both convert the "
                "signal: give one");
        table.signal_per_conc = 1.0;
        if (!table.conc_unit)
            for (const auto& l : layout)
                for (const formats::LayoutEntry& e :
                     l ? l->entries : std::vector<formats::LayoutEntry>())
                    if (e.standard && !table.conc_unit) table.conc_unit = e.standard_unit;
    }
    // The choice is parsed once for all sources. With several sources `use` collects which wells
    // matched where, so a well in --wells needs to match in only one source, checked after the
    // loop.
    const formats::CurveChoice choice = formats::parse_curve_choice(options.wells, options.exclude);
    formats::ChoiceUse use;
    ImportResult r;
    r.set.source = sources.front().file;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        formats::Dataset one =
            read_one(sources[k], options, table, layout[k], choice, several ? &use : nullptr);
        // The merged set's kind, species, format and columns are those of the first source.
        if (k == 0) {
            r.set.kind = one.kind;
            r.set.species_id = one.species_id;
            r.set.format = one.format;
            r.set.columns = one.columns;
        }
        r.sources.push_back(summary_of(one, sources[k].bytes));
        // The note from splitting the plates goes on the first source only.
        if (k == 0 && !layout_note.empty()) r.sources.back().notes.push_back(layout_note);
        r.sources.back().plate = plates[k];
        r.sources.back().layout = layout_names[k];
        if (one.blank)
            r.blanks.push_back(
                measured_blank(*one.blank, static_cast<int>(k), plates[k], blank_unit(one)));
        merge(std::move(one), static_cast<int>(k), plates[k], r.set);
    }
    if (several)
        formats::require_choice_used(choice, use,
                                     "any of the " + std::to_string(sources.size()) + " sources");
    // With one source, its notes and left-out regions become the set's own.
    if (!several) {
        r.set.notes = r.sources.front().notes;
        r.set.regions_left_out = r.sources.front().regions_left_out;
    }
    r = finish(std::move(r), options);
    // This runs after finish, because add_document_mechanism inserts before experiment.json, which
    // finish writes.
    if (!several && r.set.kind == "enzymeml") add_document_mechanism(sources.front(), r);
    return r;
}

ImportResult run_import(const std::string& bytes, const ImportOptions& options) {
    std::vector<InputFile> layouts;
    // The layout is included only when options.layout names one, and its bytes come from
    // options.layout_bytes, which the caller has read.
    if (!options.layout.empty()) layouts.push_back({options.layout, options.layout_bytes});
    return run_import({{options.source, bytes}}, layouts, options);
}

// The set is taken as one source with index 0 and no plate; its blank, if any, is recorded before
// calibrate runs in finish.
ImportResult finish_import(formats::Dataset set, const ImportOptions& options,
                           const std::string& bytes) {
    ImportResult r;
    r.sources.push_back(summary_of(set, bytes));
    if (set.blank) r.blanks.push_back(measured_blank(*set.blank, 0, "", blank_unit(set)));
    r.set = std::move(set);
    return finish(std::move(r), options);
}

}  // namespace velkor_import
