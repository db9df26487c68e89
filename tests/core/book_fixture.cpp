/*
 * Plays the user for the file tests and builds the class books they start from. A request for
 * input takes the front of a queue the test filled beforehand, and prompts and status texts are
 * logged in call order for later checks. BookTest hands that prompter to the reader through io, so
 * answers and passwords must be queued before load is called. newBook is the base that filledBook
 * extends with descriptors and five rows.
 */
#include "book_fixture.hpp"

namespace tql::core::testing {

void ScriptedPrompter::message(std::string_view line1, std::string_view line2)
{
    std::string text(line1);
    if (!line2.empty()) text += " / " + std::string(line2);
    shown.push_back(text);
}

int ScriptedPrompter::askYesNo(std::string_view line1, std::string_view)
{
    shown.push_back("? " + std::string(line1));
    return answer();
}

int ScriptedPrompter::askYesNoDefaultNo(std::string_view line1, std::string_view)
{
    shown.push_back("?NO " + std::string(line1));
    return answer();
}

int ScriptedPrompter::answer()
{
    if (answers.empty()) return 0;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedPrompter::askPassword(std::uint16_t stored, CipherState& cipher)
{
    shown.push_back("password");
    // One dialog goes on through wrong passwords: wrong, wrong, right logs "password" and two
    // mismatch texts, then returns true. Passwords queued behind the accepted one stay for the
    // next dialog.
    while (!passwords.empty()) {
        std::string typed = passwords.front();
        passwords.pop_front();
        if (cipher.tryPassword(typed, stored)) return true;
        shown.push_back("Password does not match file!");
    }
    return false;
}

void ScriptedPrompter::status(std::string_view text, StatusKind) { statuses.emplace_back(text); }

bool ScriptedPrompter::floppyReady(char drive)
{
    floppiesAsked.push_back(drive);
    if (floppyAnswers.empty()) return true;
    bool ready = floppyAnswers.front();
    floppyAnswers.pop_front();
    return ready;
}

std::vector<std::string> ScriptedPrompter::boxes() const
{
    // The mismatch text stays in, since just the exact entry "password" is filtered.
    std::vector<std::string> out;
    for (const auto& s : shown)
        if (s != "password") out.push_back(s);
    return out;
}

ClassBook BookTest::newBook(int columns, const std::string& name) const
{
    ClassBook book;
    book.makeNew(columns);
    book.bookFile.path = path(name);
    book.bookFile.notePath = companionPath(book.bookFile.path, ".tqn");
    book.bookFile.stamp = 1234567890;
    return book;
}

ClassBook BookTest::filledBook(int columns) const
{
    ClassBook book = newBook(columns);
    book.settings.method = WeightedAverage;
    book.settings.averageScale = 87.5;
    book.letterGrades.topGradeIsAPlus = 1;
    book.letterGrades.points[0] = 4.5f;
    book.columns()[0].title = "Quiz 1";
    book.columns()[0].date = "9/14/26";
    book.columns()[0].points = 20;
    book.columns()[2].title = "Essay";
    book.columns()[2].type = "Let";
    book.columns()[2].drop = 1;
    book.columns()[4].weight = 2.5;
    const char* names[] = {"Abbott, Ann", "Baker, Ben", "Chen, Chi", "Diaz, Dora", "Ek, Eva"};
    // Row i = 1 gets ID 1001, section 2, scores "11", "B+" and "  73", and grade B. Scores reach
    // column 6, so columns must be at least 7.
    for (int i = 0; i < 5; ++i) {
        StudentRecord r(columns);
        r.setName(names[i]);
        r.setId(std::to_string(1000 + i));
        r.setSection(i % 2 ? "2" : "1");
        r.setScore(0, std::to_string(10 + i));
        r.setScore(2, i % 2 ? "B+" : "A-");
        // Row 3 keeps column 4 blank, so the book holds a missing score.
        if (i != 3) r.setScore(4, "  " + std::to_string(70 + 3 * i));
        r.setScore(6, "x");
        r.setAverage(" 81.25");
        if (i == 1) r.setGrade("B");
        if (i == 2) r.setNoteNumber(1);
        book.roster.appendRow(r.bytes());
    }
    return book;
}

int BookTest::load(ClassBook& book, const std::string& name)
{
    book.bookFile.path = path(name);
    return readGradebook(io, book);
}

std::vector<std::string> rowsOf(const ClassBook& book)
{
    std::vector<std::string> rows;
    for (int i = 0; i < book.roster.count(); ++i) {
        auto row = book.roster.row(i);
        // Built from the row's full byte range, so NULs and the bytes behind them are compared
        // too.
        rows.emplace_back(row.begin(), row.end());
    }
    return rows;
}

}  // namespace tql::core::testing
