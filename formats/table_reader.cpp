/*
 * Turns a lab table's bytes into a Dataset: read_table decodes them to UTF-8, and read_table_text
 * first offers the text to the plate-export reader, otherwise takes the separator (given or
 * sniffed) and frames the table with locate_table. read_framed_table then hands the framed table
 * to the long or the wide reader by its shape. Notes end up in one order: the decoding note, the
 * separator note, then the framing's own notes.
 */
#include "formats/table_reader.h"

#include "formats/csv_records.h"
#include "formats/long_table.h"
#include "formats/plate_text_exports.h"
#include "formats/source_kind.h"
#include "formats/wide_table.h"

namespace formats {

namespace {

void check_signal_factor(const TableOptions& options) {
    // Written as a negated range so that NaN, which fails every comparison, is refused along with
    // zero, negatives, infinity and anything from 1e300 up; it runs before any reading, so a bad
    // factor fails whatever the file holds.
    if (options.signal_per_conc &&
        !(*options.signal_per_conc > 0 && *options.signal_per_conc < 1e300))
        throw InputError("--signal-per-conc: expected a positive number");
}

}  // namespace

Dataset read_framed_table(Table table, const TableOptions& options) {
    const bool long_layout = is_long_table(table);
    // A format the framing already set wins; only when it is empty does the layout name the
    // format.
    const std::string format = !table.format.empty() ? table.format
                               : long_layout         ? "long table"
                                                     : "wide table";
    Dataset set = long_layout ? read_long_table(table, options) : read_wide_table(table, options);
    set.format = format;
    return set;
}

Dataset read_table(const std::string& bytes, const std::string& source,
                   const TableOptions& options) {
    const DecodedText decoded = to_utf8(bytes, source);
    require_text(decoded.text, source);
    return read_table_text(decoded, source, options);
}

Dataset read_table_text(const DecodedText& decoded, const std::string& source,
                        const TableOptions& options) {
    check_signal_factor(options);
    std::vector<std::string> notes;
    if (!decoded.note.empty()) notes.push_back(decoded.note);
    std::optional<Table> exported = read_plate_text_export(decoded.text, source, options);
    Table table;
    if (exported) {
        table = std::move(*exported);
    } else {
        const char separator =
            options.separator ? options.separator : sniff_separator(decoded.text);
        if (!separator)
            throw InputError(source +
                             ": no separator found: expected columns separated by tabs, "
                             "';' or ',' on at least two lines");
        table = locate_table(decoded.text, separator, source, options);
        notes.push_back(std::string("columns separated by ") + separator_name(separator) +
                        (options.separator ? "" : " (sniffed)") +
                        (table.decimal_comma ? ", a ',' in a number is its decimal point" : ""));
    }
    notes.insert(notes.end(), table.notes.begin(), table.notes.end());
    table.notes = std::move(notes);
    return read_framed_table(std::move(table), options);
}

}  // namespace formats
