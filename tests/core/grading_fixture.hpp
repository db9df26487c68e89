#pragma once
// A small class to grade, and a prompter that records what core says.

#include <initializer_list>
#include <string>
#include <vector>

#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"

namespace tql::core::testing {

class RecordingPrompter final : public Prompter {
public:
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, StatusKind>> statuses;
    int tones = 0;

    void message(std::string_view line1, std::string_view line2) override
    {
        messages.emplace_back(std::string(line1) + (line2.empty() ? "" : "|" + std::string(line2)));
    }
    int askYesNo(std::string_view, std::string_view) override { return 0; }
    bool askPassword(std::uint16_t, CipherState&) override { return false; }
    void status(std::string_view text, StatusKind kind) override { statuses.emplace_back(std::string(text), kind); }
    void alertTone() override { ++tones; }
    bool floppyReady(char) override { return false; }
};

// A new gradebook with an empty roster.
inline ClassBook makeBook(int columns = 30, std::int16_t method = TotalPoints)
{
    ClassBook book;
    book.makeNew(columns);
    book.settings.method = method;
    book.changed = 0;
    return book;
}

inline ScoreInfo& column(ClassBook& book, int k, double points, double weight = 1.0, const char* type = "Num",
                         bool drop = false)
{
    ScoreInfo& info = book.columns()[static_cast<std::size_t>(k)];
    info.points = points;
    info.weight = weight;
    info.type = type;
    info.drop = drop ? 1 : 0;
    return info;
}

// Appends a student whose first cells hold the given texts (as stored: callers
// right-justify where it matters).
inline int addStudent(ClassBook& book, std::initializer_list<const char*> cells, const char* name = "Student",
                      const char* average = "")
{
    StudentRecord r(book.columnCount());
    r.setName(name);
    r.setAverage(average);
    int k = 0;
    for (const char* c : cells) r.setScore(k++, c);
    book.roster.appendRow(r.bytes());
    return book.roster.count() - 1;
}

}  // namespace tql::core::testing
