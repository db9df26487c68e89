#pragma once
// What the print tests share: a directory of their own that is also the
// current directory (print files are named as a teacher types them), a real
// file system under a fault injector, the headless session with its fixed
// clock (12/21/26, 10:30a), fake printer ports and drives, a prompter that
// asks in the real boxes, the one channel over all of it, and a small class.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../tui/test_support.hpp"
#include "core/class_files.hpp"
#include "core/classbook.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "platform/drives.hpp"
#include "platform/faulty_files.hpp"
#include "platform/files.hpp"
#include "platform/paper.hpp"
#include "platform/printer_port.hpp"
#include "platform/raw_files.hpp"
#include "print/custom_layout.hpp"
#include "print/print_channel.hpp"
#include "print/reports.hpp"
#include "test_files.hpp"
#include "tui/boxes.hpp"

namespace tql::print::testing {

// Core's questions in the program's boxes; the floppy check answers as told.
class BoxPrompter final : public core::Prompter {
public:
    explicit BoxPrompter(tui::Tui& tui) : tui_(tui) {}
    void message(std::string_view a, std::string_view b) override { tui::messageBox(tui_, a, b); }
    int askYesNo(std::string_view a, std::string_view b) override
    {
        ++questions;
        return tui::yesNoBox(tui_, a, b);
    }
    bool askPassword(std::uint16_t, core::CipherState&) override { return false; }
    void status(std::string_view, core::StatusKind) override {}
    void alertTone() override {}
    bool floppyReady(char drive) override
    {
        floppiesAsked += drive;
        return floppyAnswer;
    }

    int questions = 0;
    std::string floppiesAsked;
    bool floppyAnswer = true;

private:
    tui::Tui& tui_;
};

struct Student {
    using Scores = std::vector<std::pair<int, std::string>>;
    Student(std::string n, Scores s = {}, std::string avg = {}, std::string g = {}, std::string i = {},
            std::string sec = {})
        : name(std::move(n)), scores(std::move(s)), average(std::move(avg)), grade(std::move(g)), id(std::move(i)),
          section(std::move(sec))
    {
    }
    std::string name;
    Scores scores;
    std::string average;
    std::string grade;
    std::string id;
    std::string section;
};

class PrintTest : public ::testing::Test, public PrintHost {
protected:
    PrintTest()
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        book.makeNew(30);
        book.bookFile.path = dir / "class.tql";
        book.bookFile.notePath = dir / "class.tqn";
        EXPECT_TRUE(core::NoteFile::createEmpty(files_, book.bookFile.notePath, false));
    }
    ~PrintTest() override { std::filesystem::current_path(previous_); }

    // PrintHost
    tui::Tui& tui() override { return s.tui; }
    platform::FileSystem& files() override { return files_; }
    const platform::Drives& drives() override { return drives_; }
    platform::PrinterPorts& printers() override { return ports; }
    bool floppyReady(char drive) override { return prompter.floppyReady(drive); }
    platform::Paper paper() override { return platform::Paper::A4; }
    std::vector<std::string> filesInUse() override { return core::gradebookFiles(book.bookFile); }
    std::optional<unsigned> printFilePermissions() override { return core::permissionsForCopies(files_, book); }
    void statusAlert(std::string_view text) override { statusAlerts.emplace_back(text); }

    ReportContext context() { return {channel, options, book, core::BookIo{files_, s.clock, drives_, prompter}, s.tui}; }

    void add(const Student& st)
    {
        core::StudentRecord r(book.columnCount());
        r.setName(st.name);
        r.setId(st.id);
        r.setSection(st.section);
        r.setAverage(st.average);
        r.setGrade(st.grade);
        for (const auto& [k, text] : st.scores) r.setScore(k, text);
        book.roster.appendRow(r.bytes());
    }
    // Students "Student 1" ... "Student n", no scores.
    void addStudents(int n)
    {
        for (int i = 1; i <= n; ++i) add(Student("Student " + std::to_string(i)));
    }
    // Saves a note for roster row i (the row gets the note's number).
    void giveNote(int i, const std::string& text)
    {
        const int number = book.roster.lowestFreeNoteNumber();
        book.roster.putNoteNumber(i, number);
        core::BookIo io{files_, s.clock, drives_, silent};
        core::NoteFile notes(io, book);
        ASSERT_EQ(notes.saveNote(number, core::noteLabel(book.roster.getName(i)), text, core::note::kStudentLimit), 1);
    }
    void classNote(const std::string& text)
    {
        core::BookIo io{files_, s.clock, drives_, silent};
        core::NoteFile notes(io, book);
        ASSERT_EQ(notes.saveNote(0, "", text, core::note::kClassLimit), 1);
    }

    // Keys that answer the destination box with File and name the file.
    static std::string toFile(std::string_view name) { return "<Right><Enter>" + std::string(name) + "<Enter>"; }
    // Keys that answer the destination box with Printer.
    static std::string toPrinter() { return "<Enter>"; }
    void keys(std::string_view script) { s.term.type(script); }
    void expectKeysUsed() { EXPECT_EQ(s.term.keysLeft(), 0u); }
    std::string printed(const std::string& name) { return dir.read(name); }
    std::string bytesOn(const platform::FakePrinterPort& port)
    {
        return std::string(port.bytes().begin(), port.bytes().end());
    }
    // The last frame's row r from column c, n characters.
    std::string at(int r, int c, int n) { return s.at(r, c, n); }

    tql::testing::TempDir dir;
    platform::PosixFileSystem posix;
    platform::FaultyFileSystem faulty{posix};
    platform::FileSystem files_{faulty};
    platform::FakeDrives drives_{{}};
    platform::FakePrinterPorts ports;
    tql::testing::Session s;
    BoxPrompter prompter{s.tui};
    core::SilentPrompter silent;
    PrintChannel channel{*this};
    ReportOptions options;
    CustomLayout layout;
    core::ClassBook book;
    std::vector<std::string> statusAlerts;  // what went to the status line

private:
    std::filesystem::path previous_;
};

// Text with each "\n" written as the file gets it: CR LF.
inline std::string dos(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// "Date: 12/21/26  10:30a" as the fixed clock gives it.
inline constexpr std::string_view kHeader1 =
    "TALLYQUILL    File: class.tql     Date: 12/21/26  10:30a       Page: 1";

}  // namespace tql::print::testing
