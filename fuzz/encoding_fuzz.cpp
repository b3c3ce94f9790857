// The text decoder and the sniffing of a source's kind, then the whole import of what is text:
// every decoded text is valid UTF-8, and every text made printable for a message is valid
// UTF-8 without a control character (a message is one whole line).
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/source_kind.h"
#include "formats/table_reader.h"
#include "formats/text_encoding.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

namespace {

void require_printable(const std::string& text) {
    if (!formats::valid_utf8(text)) __builtin_trap();
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    require_printable(formats::printable(bytes));
    velkor_import::ImportOptions options;
    options.source = "fuzz.txt";
    options.output = "out";
    options.table.conc_unit = options.build.conc_unit = formats::concentration_unit("uM");
    options.table.time_unit = formats::time_unit("s");
    try {
        const formats::DecodedText decoded = formats::to_utf8(bytes, options.source);
        if (!formats::valid_utf8(decoded.text)) __builtin_trap();
        require_printable(formats::printable(decoded.text));
        const formats::SniffedSource sniffed = formats::sniff_source(bytes, options.source);
        if (sniffed.kind != formats::SourceKind::text) return 0;
        fuzz_support::check_import(velkor_import::finish_import(
            formats::read_table_text(sniffed.decoded, options.source, options.table), options));
    } catch (const formats::InputError& e) {
        require_printable(formats::printable(e.what()));
    } catch (const velkor_import::UsageError&) {
    }
    return 0;
}
