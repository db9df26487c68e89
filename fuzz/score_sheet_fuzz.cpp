// Any bytes as a sheet of scores (tqlimport --scores): reading it ends in
// score columns or a reason, never a crash; a sheet that is read goes into a
// small class whole or not at all, every cell it writes one the grid could
// hold (six characters at most), and a refused one leaves the class as it was.
//
// Input: one byte choosing the options, then the file's bytes.

#include <cstdint>
#include <string_view>

#include "core/change.hpp"
#include "core/classbook.hpp"
#include "core/student_record.hpp"
#include "fuzz_check.hpp"
#include "import/score_sheet.hpp"
#include "import/scores_import.hpp"

using namespace tql;
using tql::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const import::ScoreSheetOptions kOptions[] = {
        {},
        {"Name", "ID", {}, 10.0},
        {"Last name,First name", "", {"Quiz"}, 0.0},
        {"a", "b", {"c", "d"}, 100.0},
    };
    const import::ScoreSheet sheet =
        import::readScoreSheet(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), kOptions[data[0] % 4]);
    if (!sheet.error.empty()) return 0;
    for (const import::SheetColumn& c : sheet.columns) check(c.letters || c.points > 0.0, "a numeric column has points");
    for (const import::SheetRow& r : sheet.rows) {
        check(r.cells.size() == sheet.columns.size(), "a row has a cell for every score column");
        check(r.name.size() <= core::record::kNameChars && r.id.size() <= core::record::kIdChars,
              "a row's name and ID fit the record");
    }

    core::ClassBook book;
    book.makeNew(30);
    for (const char* name : {"Abbott, Anne", "Baker, Bill", "M\x81ller, Jos\x82"}) {
        core::StudentRecord r(30);
        r.setName(name);
        r.setId(name[0] == 'B' ? "2" : "");
        book.roster.appendRow(r.bytes());
    }
    const std::string before = core::classImage(book);
    const import::ScoresApplied applied = import::applyScores(book, sheet, {2026, 12, 21, 1, 10, 30, 0});
    if (applied.error != core::Error::None) {
        check(core::classImage(book) == before, "a refused sheet leaves the class as it was");
        return 0;
    }
    check(applied.columns.size() == sheet.columns.size(), "every score column has its column");
    for (const int k : applied.columns)
        for (int i = 0; i < book.roster.count(); ++i)
            check(core::fieldText(book.roster.row(i), core::record::score(k)).size() <= core::record::kScoreChars,
                  "a cell the grid could hold");
    return 0;
}
