// Progress curves from a lab table: CSV, TSV or ';'-separated text in any encoding that
// text_encoding.h reads, in the wide or the long layout (see wide_table.h, long_table.h,
// table_frame.h), or a plate reader's text export (see plate_text_exports.h).
#pragma once

#include <string>

#include "formats/dataset.h"
#include "formats/table_frame.h"
#include "formats/table_options.h"
#include "formats/text_encoding.h"

namespace formats {

Dataset read_table(const std::string& bytes, const std::string& source,
                   const TableOptions& options);
Dataset read_table_text(const DecodedText& decoded, const std::string& source,
                        const TableOptions& options);

// A framed table (from text or a sheet) to curves, in whichever layout it is.
Dataset read_framed_table(Table table, const TableOptions& options);

}  // namespace formats
