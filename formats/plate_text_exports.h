// Plate readers' text exports, recognised by their first lines and read as their makers
// print them (tab-separated unless said otherwise):
//
//   SoftMax Pro    "##BLOCKS= n", then blocks from "Plate:" (or "Group:", "Note:") to "~End".
//                  The first Plate: block of a kinetic read is read: TimeFormat (a header
//                  "Time, Temperature(°C), A1, A2, ..." and a row per read) or PlateFormat (a
//                  header "Time(hh:mm:ss), Temperature(°C), 1, 2, ..." and per read a grid of
//                  plate rows, the time on its first line, an empty line after it). Of several
//                  wavelengths, the first is read.
//   Gen5           "Software Version" and "Procedure Details": the table under the first read
//                  label ("340"), "Time, T° 340, A1, ..."; reads planned but never taken
//                  (0:00:00 and no values, at the end) are not read; the Layout's Well IDs are
//                  kept as labels (BLK: a blank well).
//   MARS           "User:"/"Test name:" lines and a table view "Well Row, Well Col, Content,
//                  Raw Data (...)" with a time row under it ("0 h 15 min"), comma-separated:
//                  one row per well, turned into a column per well.
//   SkanIt report  "Results of Photometric...": it holds no times, so it is refused.
//
// Each is said in the notes ("SoftMax Pro text export, ..."). Anything else is a plain table.
#pragma once

#include <optional>
#include <string>

#include "formats/table_frame.h"
#include "formats/table_options.h"

namespace formats {

std::optional<Table> read_plate_text_export(const std::string& text, const std::string& source,
                                            const TableOptions& options);

}  // namespace formats
