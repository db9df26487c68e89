// Any bytes as a CSV class list (tqlimport --csv): reading it ends in records
// or a reason, never a crash, and the records are ones tql reads back as they
// were written.
//
// Input: one byte choosing the columns, then the file's bytes.

#include <cstdint>
#include <string_view>

#include "imported_records.hpp"
#include "import/class_list_csv.hpp"

using namespace tql;
using tql::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const import::CsvColumns kColumns[] = {
        {"Name", "", ""},
        {"Name", "ID", "Section"},
        {"Last name,First name", "ID", ""},
        {"a", "b", "c"},
    };
    const import::CsvColumns& columns = kColumns[data[0] % 4];
    const import::ClassList list =
        import::readClassList(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), columns);
    if (!list.error.empty()) {
        check(list.records.empty(), "a list that cannot be read gives no records");
        return 0;
    }
    fuzzing::checkWrittenAndRead(list.records);
    return 0;
}
