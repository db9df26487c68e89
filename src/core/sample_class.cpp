/*
 * Builds a fixed demonstration gradebook and its note file from the tables below. sampleClass
 * fills the column descriptors, draws scores for each student from a seeded sequence, and computes
 * averages once all rows are in. sampleNotes renders the notes separately; kNoted supplies the
 * numbers for both the rows and the note text, so the two agree. writeSampleClass stores both
 * results. The order of draws is part of the output: an added column or draw shifts the scores
 * that follow it.
 */
#include "core/sample_class.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/averaging.hpp"
#include "core/gradebook_file.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"

namespace tql::core {

namespace {

// 1 September 2026, 08:00 GMT: the sample always carries the same stamp.
constexpr std::int32_t kSampleStamp = 1788249600;

// Zero points mark a letter column: sampleClass then writes letters and leaves the descriptor's
// points alone. The type text is only stored, so it has to agree with points.
struct Column {
    const char* title;
    const char* date;
    const char* type;
    double points;
    double weight;
    bool drop;
};

constexpr std::array<Column, 10> kColumns = {{
    {"Quiz 1", "09/08/26", "Num", 10, 1, true},
    {"Quiz 2", "09/15/26", "Num", 10, 1, true},
    {"Essay 1", "09/22/26", "Let", 0, 2, false},
    {"Lab 1", "09/29/26", "Num", 20, 1, false},
    {"Midterm", "10/13/26", "Num", 100, 3, false},
    {"Quiz 3", "10/20/26", "Num", 10, 1, true},
    {"Project", "11/03/26", "Let", 0, 2, false},
    {"Lab 2", "11/10/26", "Num", 20, 1, false},
    {"Quiz 4", "11/17/26", "Num", 10, 1, true},
    {"Final", "12/15/26", "Num", 150, 4, false},
}};

// The position here decides a student's roster row, id and section. kNoted and the excused score
// refer to these positions counted from 0, so reordering names moves notes and marks to other
// students.
constexpr std::array<const char*, 30> kNames = {
    "Abernathy, Rose",  "Bautista, Marco",  "Chen, Lily",       "Delacroix, Amos",  "Eriksen, Ingrid",
    "Fontaine, Jules",  "Gallagher, Sean",  "Haddad, Leila",    "Ibarra, Tomas",    "Jensen, Karl",
    "Kowalski, Anna",   "Lindqvist, Erik",  "Mbeki, Thandi",    "Nakamura, Hiro",   "O'Connell, Maeve",
    "Petrov, Dmitri",   "Quinn, Harper",    "Rasmussen, Nils",  "Sato, Yuki",       "Thibodeaux, Luc",
    "Umarov, Aziz",     "Varga, Zsofia",    "Whitfield, Grace", "Xu, Ming",         "Yilmaz, Deniz",
    "Zamora, Elena",    "Achebe, Chidi",    "Brennan, Kate",    "Castillo, Diego",  "Dubois, Claire",
};

// Students with a note, and its number.
constexpr std::array<std::pair<int, int>, 4> kNoted = {{{3, 1}, {8, 2}, {14, 3}, {22, 4}}};

// Runs parallel to kNoted: entry n is the text for the nth pair there, so both tables must keep
// the same length and order.
constexpr std::array<const char*, 4> kNoteTexts = {
    "Missed two weeks in October (family trip).\n"
    "Make-up midterm taken 10/27.",
    "Strong in labs; encourage more care with written work.",
    "Parent conference 11/05: agreed on a weekly check-in.\n"
    "Lab 2 handed in late with permission.",
    "Transferred from section 1 in September.",
};

constexpr const char* kClassNote =
    "Fall term, General Science.\n"
    "Quizzes may be dropped: the lowest two count for nothing.\n"
    "Essay and project are graded with letters.";

// A fixed sequence, so the scores are the same on every machine.
class Sequence {
public:
    // Gives 0 to range - 1; range must be positive. The high bits are used because the low bits of
    // such a generator repeat after short periods.
    int next(int range)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which keeps the sequence identical
        // across compilers.
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(range));
    }

private:
    std::uint32_t state_ = 20260901;
};

const char* letterFor(int percent)
{
    // Ordered from the highest threshold down, since the first one reached wins: 88 misses 93 and
    // 90 and stops at 87, a B+.
    static constexpr std::pair<int, const char*> kScale[] = {{93, "A"},  {90, "A-"}, {87, "B+"}, {83, "B"},
                                                             {80, "B-"}, {77, "C+"}, {73, "C"},  {70, "C-"},
                                                             {67, "D+"}, {63, "D"},  {60, "D-"}};
    for (const auto& [least, letter] : kScale)
        if (percent >= least) return letter;
    return "F";
}

}  // namespace

ClassBook sampleClass(std::string_view directory)
{
    ClassBook book;
    book.makeNew(30);
    book.bookFile.path = std::string(directory) + "/sample.tql";
    book.bookFile.notePath = companionPath(book.bookFile.path, ".tqn");
    book.bookFile.stamp = kSampleStamp;
    book.settings.method = WeightedAverage;

    for (std::size_t k = 0; k < kColumns.size(); ++k) {
        const Column& c = kColumns[k];
        ScoreInfo& info = book.columns()[k];
        info.title = c.title;
        info.date = c.date;
        info.type = c.type;
        info.drop = c.drop ? 1 : 0;
        // Letter columns keep the points that makeNew left in the descriptor.
        if (c.points > 0) info.points = c.points;
        info.weight = c.weight;
    }

    Sequence random;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Sized by the book's column count, because appendRow refuses a row shorter than the
        // grid's.
        StudentRecord r(book.columnCount());
        r.setName(kNames[i]);
        // Ids rise in steps of 7, so no two are equal: 26-1101, 26-1108, up to 26-1304.
        r.setId(format("26-%04d", 1101 + static_cast<int>(i) * 7));
        r.setSection(i < 10 ? "1" : i < 20 ? "2" : "3");
        // A base level from 62 to 97 that all of the student's scores vary around.
        const int ability = 62 + random.next(36);
        for (std::size_t k = 0; k < kColumns.size(); ++k) {
            const Column& c = kColumns[k];
            // The draw shifts the base by -8 to +8, so 97 can reach 105 and is cut to 100. Each
            // column takes one draw, whatever its kind.
            const int percent = std::clamp(ability + random.next(17) - 8, 35, 100);
            if (c.points == 0) {
                // Letters stand in the fifth position, a sign in the sixth, as entered.
                std::string letter = letterFor(percent);
                // "B+" becomes four spaces and "B+"; "B" becomes four spaces, "B" and a space. The
                // letter lines up in both.
                r.setScore(static_cast<int>(k), letter.size() == 2 ? rightJustify(letter, 6)
                                                                   : rightJustify(letter, 5) + " ");
            } else if (c.points <= 20) {
                // Half points on the short tests.
                int halves = static_cast<int>(c.points * 2 * percent / 100);
                std::string score = halves % 2 ? format("%d.5", halves / 2) : format("%d", halves / 2);
                r.setScore(static_cast<int>(k), rightJustify(score, 6));
            } else {
                r.setScore(static_cast<int>(k), format("%6d", static_cast<int>(c.points * percent / 100)));
            }
        }
        // Replaces a score already drawn instead of skipping the draw, so later scores do not
        // shift.
        if (i == 9) r.setScore(1, "     x");  // excused from Quiz 2
        for (const auto& [student, number] : kNoted)
            if (static_cast<std::size_t>(student) == i) r.setNoteNumber(number);
        // The row is copied into the grid here, so the note number has to be set before.
        book.roster.appendRow(r.bytes());
    }
    SilentPrompter quiet;
    computeAverageCommand(book, quiet);
    // Cleared last, so the finished book counts as unchanged whatever the steps above set.
    book.changed = 0;
    return book;
}

std::string sampleNotes()
{
    // The class note stands first, between a 0x1F and a 0x0F byte. Each student note follows with
    // a heading line and its own closing 0x0F.
    std::string text = "\x1F";
    text += kClassNote;
    text += '\x0F';
    for (std::size_t n = 0; n < kNoted.size(); ++n) {
        const auto [student, number] = kNoted[n];
        text += format("\n%d %s \n", number, noteLabel(kNames[static_cast<std::size_t>(student)]).c_str());
        text += kNoteTexts[n];
        text += '\x0F';
    }
    // A DOS text file: every line end is CR LF on disk.
    std::string bytes;
    // Converting in one final pass lets the text constants use plain newlines; they must not
    // contain CR themselves, or it would be doubled.
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

int writeSampleClass(BookIo& io, std::string_view directory)
{
    ClassBook book = sampleClass(directory);
    if (writeGradebook(io, book) != 1) return -1;
    auto notes = io.files.openReplacement(book.bookFile.notePath);
    // Evaluation stops at the first failure, so close() is reached only after a complete write,
    // and its own failure is reported too.
    if (!notes || !notes->write(sampleNotes()) || !notes->close()) return -1;
    return 1;
}

}  // namespace tql::core
