// Any bytes as a gradebook file: the load must end in a result, never a crash,
// and what it loaded must survive a save and a second load unchanged.
//
// Input: one byte of answers (bit 0: yes to converting an old file; bit 1: type
// the password "SECRET" rather than cancel), then the file's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "fuzz_check.hpp"
#include "memory_files.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"

namespace {

using namespace tql;

class AnsweringPrompter final : public core::Prompter {
public:
    explicit AnsweringPrompter(std::uint8_t answers) : answers_(answers) {}
    void message(std::string_view, std::string_view) override {}
    int askYesNo(std::string_view, std::string_view) override { return answers_ & 1; }
    bool askPassword(std::uint16_t stored, core::CipherState& cipher) override
    {
        return (answers_ & 2) && cipher.tryPassword("SECRET", stored);
    }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char) override { return true; }

private:
    std::uint8_t answers_;
};

using tql::fuzzing::check;

// The student records of a saved file: everything after their heading.
std::string studentSection(const std::string& file)
{
    const std::string heading = "\n\x07" "END\r\n#Student records\r\n";
    auto at = file.find(heading);
    check(at != std::string::npos, "a saved file has its student section");
    return file.substr(at + heading.size());
}

bool blank(std::span<const std::uint8_t> bytes)
{
    for (auto b : bytes)
        if (b != 0 && b != ' ') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    fuzzing::MemoryFileSystem raw;
    raw.put("class.tql", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    platform::FileSystem files(raw);
    platform::FixedClock clock;
    platform::NoDrives drives;
    AnsweringPrompter prompter(data[0]);
    core::BookIo io{files, clock, drives, prompter};

    core::ClassBook book;
    book.bookFile.path = "class.tql";
    const int loaded = core::readGradebook(io, book);
    check(loaded == 1 || loaded == -1, "a load that could open the file gives 1 or -1");
    if (loaded != 1) return 0;
    check(book.columnCount() >= 1 && book.columnCount() <= core::kMaxColumns, "column count in range");
    check(static_cast<int>(book.columns().size()) == book.columnCount(), "one descriptor per column");
    check(book.roster.columns() == book.columnCount(), "rows as wide as the book");
    check(book.roster.count() <= core::kMaxStudents, "at most 2000 students");
    // A file cut short (without the end it says it has) is no backup.
    const std::string backup = raw.get("class.bkh");
    check(backup.empty() || backup == raw.get("class.tql"), "the backup, when made, is the file");

    check(core::writeGradebook(io, book) == 1, "a loaded book saves");
    const std::string saved = raw.get("class.tql");
    core::ClassBook again;
    again.bookFile.path = "class.tql";
    check(core::readGradebook(io, again) == 1, "a saved book loads");
    check(again.columnCount() == book.columnCount(), "same column count");
    check(again.roster.count() == book.roster.count(), "same number of students");
    check(again.settings.method == book.settings.method && again.settings.defaultLayout == book.settings.defaultLayout,
          "same settings");
    check(again.bookFile.stamp == book.bookFile.stamp, "same stamp");
    check(again.cipher.isOn() == book.cipher.isOn() && again.cipher.key() == book.cipher.key(), "same protection");

    // Rows come back exactly as far as the file carries them: up to the last
    // column in which some student has a cell that is not blank.
    int width = 0;
    for (int i = 0; i < book.roster.count(); ++i)
        for (int k = width; k < book.columnCount(); ++k)
            if (core::fieldText(book.roster.row(i), core::record::score(k)).find_first_not_of(' ') != std::string_view::npos)
                width = k + 1;
    const std::size_t carried = core::record::rowLength(width);
    for (int i = 0; i < book.roster.count(); ++i) {
        auto a = book.roster.row(i), b = again.roster.row(i);
        check(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(carried), b.begin()), "rows survive");
        check(blank(a.subspan(carried)) && blank(b.subspan(carried)), "only blank cells are left out");
    }

    check(core::writeGradebook(io, again) == 1, "the second book saves");
    check(studentSection(raw.get("class.tql")) == studentSection(saved), "records are written alike");

    check(core::writeNamesOnly(io, again, "names.tql") == 1, "names save");
    core::ClassBook names;
    names.bookFile.path = "names.tql";
    check(core::readGradebook(io, names) == 1, "names load");
    check(names.roster.count() == again.roster.count(), "every name comes back");
    return 0;
}
