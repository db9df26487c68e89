// Any bytes as TQL.ADF, the columns last picked for "Average of...": reading
// it must end in a result, never a crash; a file read gives one flag of 0 or 1
// per column of the class, which is written back as the file's own text and
// read again as the same choice.
//
// Input: one byte choosing the class's column count, then the file's bytes.

#include <cstdint>
#include <string>

#include "core/classbook.hpp"
#include "core/column_selection_file.hpp"
#include "fuzz_check.hpp"
#include "memory_files.hpp"
#include "platform/files.hpp"

using namespace tql;
using tql::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    constexpr int kOdd[] = {0, 1, 7, 31};
    const int choice = data[0] % 10;
    const int columns = choice < 6 ? core::kColumnChoices[choice] : kOdd[choice - 6];
    fuzzing::MemoryFileSystem raw;
    raw.put("TQL.ADF", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    platform::FileSystem files(raw);

    core::ColumnSelection selection;
    const int read = core::ReadColumnSelection(files, "/", columns, selection);
    check(read == 0 || read == 1, "read or not");
    if (read == 0) return 0;
    check(static_cast<int>(selection.size()) == columns, "one flag per column");
    for (std::int16_t flag : selection) check(flag == 0 || flag == 1, "each flag 0 or 1");

    check(core::WriteColumnSelection(files, "/", selection) == 1, "the choice is written");
    check(raw.get("TQL.ADF") == core::columnSelectionText(selection), "as its text");
    core::ColumnSelection again;
    check(core::ReadColumnSelection(files, "/", columns, again) == 1 && again == selection, "and read back alike");
    return 0;
}
