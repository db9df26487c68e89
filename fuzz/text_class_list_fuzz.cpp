// Any bytes as the class list of tqlimport's screens: the editor's text made
// of them holds only what the editor shows (printable characters, CP437 letters
// from UTF-8, line feeds) within its limit, and the students the marker line
// picks out of it are records tql reads back as they were written.
//
// Input: the text file's bytes; its first line is also the marker line.

#include <cstdint>
#include <string_view>

#include "imported_records.hpp"
#include "import/text_import.hpp"

using namespace tql;
using tql::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const import::EditingText editing = import::editingTextOf(bytes);
    check(editing.text.size() <= editing.limit, "the text fits the editor");
    // A Ctrl-Z ends the text: what follows it decides nothing.
    const bool utf8 = import::isUtf8(bytes.substr(0, bytes.find('\x1A')));
    for (unsigned char c : editing.text)
        check(c == '\n' || (c >= 32 && c <= 126) || (utf8 && c >= 128), "only what the editor shows");

    const auto records = import::recordsToWrite(editing.text);
    for (const import::ImportedRecord& r : records) check(r[core::record::kState] == import::kImportedState, "a record of tqlimport's");
    fuzzing::checkWrittenAndRead(records);
    return 0;
}
