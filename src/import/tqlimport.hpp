#pragma once
// The program tqlimport: without arguments its screens (import_program.hpp);
// with --csv a class list from a CSV file, with no screen at all.
//
//   tqlimport
//   tqlimport --csv LIST.csv --name COLUMN[,COLUMN] [--id COLUMN]
//             [--section COLUMN] [--append] CLASS.TQL
//   tqlimport --scores SCORES.csv [--name COLUMN[,COLUMN]] [--id COLUMN]
//             [--columns COLUMN,...] [--points N] CLASS.TQL
//   tqlimport --help | --version
//
// Exit status: 0 done (and always after the screens); 1 the import was not
// made (a file could not be read or written, the list, the sheet or the
// gradebook refused); 2 the command line or the password is wrong; 3 the
// scores were written, but some rows' were not (each is named); 5 memory ran
// out (nothing written).

#include <iosfwd>
#include <optional>
#include <string>

namespace tql::platform {
class Clock;
class Drives;
class FileSystem;
}  // namespace tql::platform

namespace tql::import {

struct ImportCommandLine {
    enum class Run { Screens, Csv, Scores, Help, Version };
    Run run = Run::Screens;
    std::string csvFile;
    std::string scoresFile;
    std::string scoreColumns;  // --columns, as given
    std::string points;        // --points, as given
    std::string nameColumns;
    std::string idColumn;
    std::string sectionColumn;
    bool append = false;
    std::string gradebook;
    std::string error;  // a wrong command line: what is wrong
};

// Switches as "--csv FILE" or "--csv=FILE". Anything after "--" is a file name.
ImportCommandLine parseImportCommandLine(int argc, const char* const* argv);

std::string importUsageText();
std::string importVersionText();

// The --csv import: the class list into the gradebook (a new one, or with
// --append the students after those it has), writing as the screens do.
// Warnings and failures go to err, one line each, the line saying what was done
// to out. The exit status.
int runCsvImport(const ImportCommandLine& line, platform::FileSystem& files, const platform::Drives& drives,
                 const platform::Clock& clock, std::ostream& out, std::ostream& err);

// The --scores import: the score columns of the sheet into the gradebook as
// new columns, written as a class-list import writes it (the lock, a
// replacement file, the old file kept as NAME.bkh, owner and permissions
// kept; a protected gradebook asks for its password on the terminal).
// Nothing is written when a check fails. The exit status.
int runScoresImport(const ImportCommandLine& line, platform::FileSystem& files, const platform::Drives& drives,
                    const platform::Clock& clock, std::ostream& out, std::ostream& err);

// main(): the real terminal and platform services.
int runTqlimport(int argc, char** argv);

}  // namespace tql::import
