// Workbooks (.xlsx, Office Open XML): a ZIP of XML parts, read with libzip and pugixml.
//
// The sheet is the first of <sheets> in xl/workbook.xml (whatever its part is called), or the
// one named with --sheet; its part is found through the workbook's relationships (targets
// relative to the workbook's folder, or absolute from the archive's root). Cells are read as
// the sheet shows them: numbers, shared and inline strings (rich text joined, _xHHHH_
// escapes undone), booleans, errors (#DIV/0!, a point not read), and numbers whose style is a
// time as clock times: a time of day (h:mm:ss) as its fraction of a day, an elapsed time
// ([h]:mm:ss) whole; dates as text. A formula's cached value is its value.
//
// The grid of cells is then a table (table_frame.h; a LINE in messages is the sheet's row),
// or a plate reader's sheet recognised by its cells and said in the notes: SkanIt ("Reading",
// "avg. time [s]", an S0 row above), Gen5 ("Software Version", "Procedure Details"; an empty
// first time is 0:00:00), Tecan Spark ("Cycle Nr.", "Time [s]") and Magellan (cycle lines
// "... / 30 sec / 30.0°C" in column A, then rows of a well name and its values).
#pragma once

#include <string>

#include "formats/csv_records.h"
#include "formats/dataset.h"
#include "formats/table_frame.h"
#include "formats/table_options.h"

namespace formats {

// Cells a sheet may span: a plate's reads fill a few hundred thousand.
constexpr std::size_t MAX_SHEET_CELLS = 4'000'000;

// Sheets as their cells show them, one record per row (a LINE is the sheet's row).
struct WorkbookSheet {
    std::string name;
    std::string where;  // "F (sheet 'NAME')", for messages
    std::vector<Record> records;
};
struct WorkbookSheets {
    std::vector<WorkbookSheet> sheets;
    std::size_t count = 0;  // sheets in the workbook
};
// The sheet named `sheet`, else the first, or with `every` every sheet in tab order.
WorkbookSheets read_workbook_sheets(const std::string& bytes, const std::string& source,
                                    const std::string& sheet, bool every);

// The chosen sheet as a framed table; `workbook_note` says which sheet of how many.
Table read_workbook_table(const std::string& bytes, const std::string& source,
                          const TableOptions& options);
Dataset read_workbook(const std::string& bytes, const std::string& source,
                      const TableOptions& options);

// A day count as a sheet shows it: "1:05:30", "2024-01-15 10:32:07" (for tests).
std::string clock_text(double days, bool elapsed);

}  // namespace formats
