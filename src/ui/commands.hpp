#pragma once
// Every action of the program is a numbered command. A hot key or a menu pick
// only records the code; the main loop stores the grid and dispatches it.
// The table maps each code to its handler; a command not built yet answers
// "Not Yet Available", an unknown code "Internal Error".

#include <cstdint>
#include <functional>
#include <map>

namespace tql::ui {

class App;

using CommandCode = std::uint16_t;

namespace cmd {
inline constexpr CommandCode None = 0;
inline constexpr CommandCode OpenMenu = 99;
// File
inline constexpr CommandCode Save = 101;
inline constexpr CommandCode Load = 102;
inline constexpr CommandCode New = 103;
inline constexpr CommandCode SaveAndQuit = 104;
inline constexpr CommandCode Exit = 105;
inline constexpr CommandCode KeyReference = 108;
inline constexpr CommandCode SaveAs = 109;
inline constexpr CommandCode WriteNames = 110;
inline constexpr CommandCode ScoresPerStudent = 111;
inline constexpr CommandCode PasswordProtection = 112;
// Stats
inline constexpr CommandCode AveragingMethod = 201;
inline constexpr CommandCode ComputeAverage = 202;
inline constexpr CommandCode AverageOf = 203;
inline constexpr CommandCode Distributions = 204;
inline constexpr CommandCode ZScores = 205;
inline constexpr CommandCode DropLow = 206;
inline constexpr CommandCode DropNextLowest = 207;
inline constexpr CommandCode DropHighAndLow = 208;
inline constexpr CommandCode UndropAll = 209;
inline constexpr CommandCode QuickAdder = 210;
inline constexpr CommandCode LetterGrades = 211;
// Roster and layout
inline constexpr CommandCode Alphabetize = 302;
inline constexpr CommandCode RankByAverage = 303;
inline constexpr CommandCode SortByScore = 304;
inline constexpr CommandCode GroupBySection = 305;
inline constexpr CommandCode ExchangeName = 306;
inline constexpr CommandCode AddNewStudents = 307;
inline constexpr CommandCode AddOneStudent = 308;
inline constexpr CommandCode DeleteStudent = 309;
inline constexpr CommandCode ChangeLayout = 310;
inline constexpr CommandCode SaveDefaultLayout = 311;
// Print
inline constexpr CommandCode PrintGradeReport = 401;
inline constexpr CommandCode PrintRosterGrid = 402;
inline constexpr CommandCode CustomPrint = 403;
inline constexpr CommandCode PrintNotes = 404;
inline constexpr CommandCode PrintStudent = 405;
inline constexpr CommandCode PrintAllStudents = 406;
inline constexpr CommandCode PrinterOptions = 407;
// Notes (Edit menu)
inline constexpr CommandCode StudentNote = 501;
inline constexpr CommandCode ViewStudentNote = 502;
inline constexpr CommandCode ClassNote = 503;
inline constexpr CommandCode ViewClassNote = 504;
// Undo and redo (the grid's keys only)
inline constexpr CommandCode Undo = 505;
inline constexpr CommandCode Redo = 506;
// Score columns
inline constexpr CommandCode EnterNumericScores = 601;
inline constexpr CommandCode EnterLetterScores = 602;
inline constexpr CommandCode DeleteColumn = 603;
inline constexpr CommandCode CopyAverage = 604;
inline constexpr CommandCode CopyColumn = 605;
inline constexpr CommandCode MoveColumn = 606;
// Column scrolling
inline constexpr CommandCode ScrollLeftPage = 701;
inline constexpr CommandCode ScrollLeft = 702;
inline constexpr CommandCode ScrollRight = 703;
inline constexpr CommandCode ScrollRightPage = 704;
inline constexpr CommandCode GoToScore = 705;
// Student data box
inline constexpr CommandCode StudentData = 800;
inline constexpr CommandCode NotYetAvailable = 1000;
}  // namespace cmd

// What the grid's turn ended with: a command, and for OpenMenu the letter of
// the pull-down to open at once (Alt+letter), or 0.
struct Choice {
    CommandCode code = cmd::None;
    char menuTitle = 0;
};

// Every code the program knows, in order.
extern const CommandCode kAllCommands[];

using CommandHandler = std::function<int(App&)>;

class CommandTable {
public:
    // Every known code starts as "Not Yet Available".
    CommandTable();
    // Replaces the handler of a known code (an unknown code is a programming error).
    void set(CommandCode code, CommandHandler handler);
    bool known(CommandCode code) const { return handlers_.count(code) != 0; }
    // Runs the handler: its result; "Internal Error" (OK box) and 1 for an unknown code.
    int run(App& app, CommandCode code) const;

private:
    std::map<CommandCode, CommandHandler> handlers_;
};

// The answer of a command that is not built yet: "Not Yet Available" in the OK box.
int notYetAvailable(App& app);

}  // namespace tql::ui
