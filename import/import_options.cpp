/*
 * Parses velkor-import's command line into ImportOptions. Options that take a value are found in a
 * map from option name to setter, which accepts both "--name value" and "--name=value"; flags and
 * positional sources are handled directly in the loop. Setters for options that only one kind of
 * source can use are wrapped, so that the first such option is remembered by name. Checks that
 * involve more than one option run after the loop, so their order on the command line does not
 * matter: a source, an output folder, the window read in the final --time-unit, and --window
 * against --first. Help and version return before those checks.
 */
#include "import/import_options.h"

#include <cmath>
#include <functional>
#include <map>

#include "formats/table_cells.h"

namespace velkor_import {

namespace {

// Splits at every comma and trims each item, keeping empty items: "a,,b" gives a, "" and b, and ""
// gives one empty item. On the last item end is npos, and substr then takes the rest of the
// string.
std::vector<std::string> split_list(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(',', start);
        items.push_back(formats::trimmed(list.substr(start, end - start)));
        if (end == std::string::npos) return items;
        start = end + 1;
    }
}

}  // namespace

// The text is a string literal, so the returned pointer stays valid for the whole run.
const char* usage_text() {
    return "Usage: velkor-import SOURCE... -o DIR [options]\n"
           "\n"
           "Writes a problem folder for velkor from a lab file: SOURCE is an EnzymeML document\n"
           "(v2 JSON, v1 .omex), a workbook (.xlsx), a plate reader's text export or a table\n"
           "(CSV, TSV, ';'), in UTF-8, UTF-16 or Latin-1. Several sources, or a folder of them,\n"
           "go into one folder, each a plate (its name the label 'plate').\n"
           "\n"
           "  -o, --output DIR      the problem folder to write\n"
           "  --species ID          EnzymeML: the substrate whose course is fitted\n"
           "  --units-from W        EnzymeML: names or base, where unit names and base units "
           "differ\n"
           "  --conc-unit U         concentrations in U (M, mM, uM, nM); tables: the values' unit\n"
           "  --time-unit U         times in U (s, min, h); default: fine enough for velkor's "
           "step\n"
           "  --s0-from W           S0 from the nominal concentration (default) or the first "
           "point\n"
           "  --s0 LIST             tables: S0 of each curve column, comma-separated (2.5uM,5uM)\n"
           "  --signal-per-conc F   values are signals (absorbance), concentration = signal / F\n"
           "  --blank WELL          tables: subtract this well's (column's) mean from every value\n"
           "  --separator C         tables: the separator, one of , ; tab (default: sniffed)\n"
           "  --sheet NAME          workbooks: the sheet to read (default: the first)\n"
           "  --columns LIST        tables without a header: the column names, the time first\n"
           "  --layout FILE         tables: a plate layout (well, s0 (UNIT), enzyme, measured,\n"
           "                        standard (UNIT)), as rows or as plate grids (8x12, 16x24),\n"
           "                        CSV or workbook; once per source, or once (a plate column\n"
           "                        assigns wells to sources; without one it fits every source)\n"
           "  --layout-sheet NAME   the layout workbook's sheet (default: every sheet of grids)\n"
           "  --measured W          tables: substrate (default), product or 'product N'\n"
           "  --wells LIST          only these wells or columns (A1-A12,B3)\n"
           "  --exclude LIST        leave out these wells or columns (H1-H12), or reads of a\n"
           "                        curve: CURVE:POINTS[;CURVE:POINTS] (A1:0,5-7)\n"
           "  --window T0,T1        only the reads from T0 to T1 after point 0 (0,5min)\n"
           "  --first N             only the first N reads of each curve\n"
           "  --max-signal X        leave out reads at or above the detector's ceiling X\n"
           "  --extrapolate         convert signals beyond the standards' range\n"
           "  --force               replace DIR even when it holds other files\n"
           "  -h, --help            this text\n"
           "  --version             the version and the commit it was built from\n"
           "\n"
           "Exit status: 0 written, 1 a file could not be written (nothing is left behind),\n"
           "2 bad input or usage. Manual: docs/05-import.md.\n";
}

// Throws UsageError for an unknown option, a value-taking option with no value, a bad value, or a
// missing source or output folder. With -h or --version it returns without these last checks.
ImportOptions parse_import_options(const std::vector<std::string>& args) {
    ImportOptions o;
    std::vector<std::string> positional;
    // Only the last --window given is kept.
    std::optional<std::string> window;  // read once --time-unit is known
    using Setter = std::function<void(const std::string&)>;
    // Remembers the first option that only one kind of source can use, for the message
    // when the source is of another kind.
    const auto only_for = [&](std::string ImportOptions::*kind, const char* name, Setter set) {
        // The wrapper copies kind, name and set, so it outlives only_for's call; it captures o by
        // reference.
        return [&o, kind, name, set](const std::string& v) {
            // Only an empty field is set, so the first option given wins: "--s0 ... --blank ..."
            // leaves table_only as "--s0".
            if ((o.*kind).empty()) o.*kind = name;
            set(v);
        };
    };
    const auto table_only = [&](const char* name, Setter set) {
        return only_for(&ImportOptions::table_only, name, set);
    };
    // Looked up by exact option text. An option given twice calls its setter twice, so most
    // options keep the last value, while --layout and --exclude add to what was given.
    const std::map<std::string, Setter> with_value = {
        {"-o", [&](const std::string& v) { o.output = v; }},
        {"--output", [&](const std::string& v) { o.output = v; }},
        {"--species", only_for(&ImportOptions::enzymeml_only, "--species",
                               [&](const std::string& v) { o.species = v; })},
        {"--units-from", only_for(&ImportOptions::enzymeml_only, "--units-from",
                                  [&](const std::string& v) {
                                      // Any value other than these two throws before anything is
                                      // assigned.
                                      if (v != "names" && v != "base")
                                          throw UsageError("--units-from: '" + v +
                                                           "': expected names or base");
                                      o.units_from = v == "names" ? formats::UnitsFrom::names
                                                                  : formats::UnitsFrom::base;
                                  })},
        {"--conc-unit",
         [&](const std::string& v) {
             // The same unit goes to both the build and the table options. The check follows the
             // assignment, but a failed parse throws, so the empty unit never reaches the caller.
             o.build.conc_unit = o.table.conc_unit = formats::concentration_unit(v);
             if (!o.build.conc_unit)
                 throw UsageError("--conc-unit: '" + v + "': expected M, mM, uM or nM");
         }},
        {"--time-unit",
         [&](const std::string& v) {
             o.build.time_unit = o.table.time_unit = formats::time_unit(v);
             if (!o.build.time_unit)
                 throw UsageError("--time-unit: '" + v + "': expected s, min or h");
         }},
        {"--s0-from",
         [&](const std::string& v) {
             if (v != "nominal" && v != "first")
                 throw UsageError("--s0-from: '" + v + "': expected nominal or first");
             o.build.s0_from = v == "first" ? S0From::first : S0From::nominal;
         }},
        {"--s0", table_only("--s0", [&](const std::string& v) { o.table.s0 = split_list(v); })},
        {"--signal-per-conc",
         [&](const std::string& v) {
             // !(*f > 0) also rejects NaN, because any comparison with NaN is false; zero and
             // negatives throw as well.
             const auto f = formats::parse_number(v, false);
             if (!f || !(*f > 0))
                 throw UsageError("--signal-per-conc: '" + v + "': expected a positive number");
             o.table.signal_per_conc = f;
         }},
        {"--blank", table_only("--blank", [&](const std::string& v) { o.table.blank_column = v; })},
        {"--separator", table_only("--separator",
                                   [&](const std::string& v) {
                                       if (v != "," && v != ";" && v != "tab")
                                           throw UsageError("--separator: '" + v +
                                                            "': expected , ; or tab");
                                       // "tab" becomes '\t'; "," and ";" are their own single
                                       // character.
                                       o.table.separator = v == "tab" ? '\t' : v[0];
                                   })},
        {"--sheet", only_for(&ImportOptions::workbook_only, "--sheet",
                             [&](const std::string& v) {
                                 if (v.empty())
                                     throw UsageError("--sheet: expected a sheet's name");
                                 o.table.sheet = v;
                             })},
        {"--columns", table_only("--columns",
                                 [&](const std::string& v) {
                                     // Any empty name throws, as in "time,,A1" or a trailing
                                     // comma.
                                     o.table.columns = split_list(v);
                                     for (const std::string& c : o.table.columns)
                                         if (c.empty())
                                             throw UsageError("--columns: '" + v +
                                                              "': a name is empty");
                                 })},
        {"--layout", table_only("--layout", [&](const std::string& v) { o.layouts.push_back(v); })},
        {"--layout-sheet", table_only("--layout-sheet",
                                      [&](const std::string& v) {
                                          if (v.empty())
                                              throw UsageError(
                                                  "--layout-sheet: expected a sheet's name");
                                          o.layout_sheet = v;
                                      })},
        {"--measured", table_only("--measured",
                                  [&](const std::string& v) {
                                      // The text is trimmed and lower-cased first, so " Product 2"
                                      // is read as "product 2". substr(7) is what follows
                                      // "product": if it is empty, the stoichiometry is 1;
                                      // otherwise it is parsed, so "product 2" gives 2.
                                      const std::string text =
                                          formats::lower_case(formats::trimmed(v));
                                      const auto n =
                                          text.rfind("product", 0) == 0
                                              ? (formats::trimmed(text.substr(7)).empty()
                                                     ? std::optional<double>(1.0)
                                                     : formats::parse_number(text.substr(7), false))
                                              : std::nullopt;
                                      // Only "substrate" exactly, after trimming and lower-casing.
                                      // A product's stoichiometry must lie strictly between 0 and
                                      // 1e6, so "product 0" throws.
                                      if (text == "substrate") {
                                          o.table.measured = formats::Measured::SUBSTRATE;
                                      } else if (n && *n > 0 && *n < 1e6) {
                                          o.table.measured = formats::Measured::PRODUCT;
                                          o.table.stoichiometry = *n;
                                      } else {
                                          throw UsageError("--measured: '" + v +
                                                           "': expected substrate, product or "
                                                           "'product N' (its stoichiometry)");
                                      }
                                  })},
        {"--wells", [&](const std::string& v) { o.wells = v; }},
        {"--exclude",
         [&](const std::string& v) {
             // CURVE:POINTS names reads; a list without ':' names curves. Either may come
             // again, adding to what was given.
             if (v.find(':') == std::string::npos) {
                 // Well lists are joined with commas: --exclude H1 --exclude H2 gives "H1,H2".
                 o.exclude += (o.exclude.empty() ? "" : ",") + v;
                 return;
             }
             std::string error;
             // Read exclusions are parsed as they come and add to build.selection.exclusions. A
             // leading "option " is taken off the error message before it is thrown.
             if (!parse_exclusions(v, o.build.selection.exclusions, error))
                 throw UsageError(error.rfind("option ", 0) == 0 ? error.substr(7) : error);
             // The texts of read exclusions are joined with ';', matching the
             // CURVE:POINTS;CURVE:POINTS form.
             o.build.selection.exclude_text +=
                 (o.build.selection.exclude_text.empty() ? "" : ";") + v;
         }},
        {"--window", [&](const std::string& v) { window = v; }},
        {"--first",
         [&](const std::string& v) {
             int n = 0;
             std::string error;
             // Drops the message's first seven characters, the length of "option ".
             if (!parse_first(v, n, error)) throw UsageError(error.substr(7));
             o.build.selection.first = n;
         }},
        {"--max-signal",
         [&](const std::string& v) {
             double x = 0.0;
             std::string error;
             // The same trimming as for --first: the message loses its first seven characters.
             if (!parse_signal_ceiling(v, x, error)) throw UsageError(error.substr(7));
             o.build.selection.max_signal = x;
         }}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        const std::size_t eq = arg.find('=');
        // Only "--" options are split at '=': "-o=dir" stays whole and is then rejected as
        // unknown. The split is at the first '=', so "--s0=1uM,2uM" gives the option "--s0" and
        // the value "1uM,2uM".
        const bool joined = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (joined) value = arg.substr(eq + 1), arg = arg.substr(0, eq);
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg == "--extrapolate") {
            o.extrapolate = true;
        } else if (const auto it = with_value.find(arg); it != with_value.end()) {
            // A separate value is the next argument, taken verbatim even when it starts with '-':
            // "-o --force" sets the output to "--force".
            if (!joined) {
                if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
                value = args[++i];
            }
            it->second(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Quotes args[i], the argument as typed, including any "=value".
            throw UsageError("unknown option '" + args[i] + "'");
        } else {
            positional.push_back(arg);
        }
    }
    // Help and version need neither a source nor an output folder.
    if (o.help || o.version) return o;
    if (positional.empty()) throw UsageError("no SOURCE given");
    o.sources = positional;
    // The first source and the first layout are also kept alone, for callers that read a single
    // source or layout.
    o.source = positional[0];
    if (!o.layouts.empty()) o.layout = o.layouts.front();
    if (o.output.empty()) throw UsageError("no output folder: give -o DIR");
    if (window) {
        // Parsed only here, in the final --time-unit, whatever the order in which the two options
        // were given.
        o.build.selection.window = parse_import_window(*window, o.build.time_unit);
        o.build.selection.window_text = *window;
    }
    // Checked after the window is parsed, so the two options conflict whichever of them came
    // first.
    if (o.build.selection.window && o.build.selection.first)
        throw UsageError("--window and --first both choose the reads: give one");
    return o;
}

}  // namespace velkor_import
