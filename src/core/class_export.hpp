#pragma once
// The class as a CSV file for the school's systems (`tql --export`): RFC 4180
// (comma, double quotes doubled, CR LF), UTF-8 beginning with a byte-order
// mark (spreadsheets read the file as UTF-8 by it; Moodle drops it, Canvas
// finds its header with it).
//
//   csv     Name, ID, Section, Average, Grade, then one column per score column
//           in use (its title, or "Score N"), a "Points Possible" row under the
//           header; cells as the grid shows them, trimmed, letters as letters.
//   canvas  the Canvas gradebook importer's layout: Student, ID (left empty:
//           Canvas's own number), SIS User ID (the gradebook's ID), SIS Login
//           ID, Section, the score columns, a "Points Possible" row. A letter
//           cell is its grade points and its column's points the letter
//           scale's top, so that Canvas shows the fraction tql averages.
//   moodle  First name, Last name ("Last, First" split at the comma; no comma:
//           all last name), ID number, the score columns, each headed
//           "Title (%)": every score a percent of its column's points, two
//           decimals (a letter its grade points over the scale's top), so that
//           every grade goes into an item of 100 points. With asPoints the
//           scores as points instead, under the titles alone.
//
// Canvas and Moodle take numbers only: a cell is read as the averages read it
// (a number, or a letter grade in a letter column); what reads as neither is
// left blank and named in the warnings. A row the system could not match is
// left out and named: for Moodle a student without an ID number, for Canvas
// one with neither name nor ID. A Moodle grade above its item's maximum, or
// below 0, is written and named (the site takes it only where it allows such
// grades).
//
// Marks, in every layout: a dropped score ("L=  16", "L85") and a starred one
// ("85*") export as the score they carry; an invalid entry (first character
// 'E') exports blank and is named in the warnings. An excused cell ('X') is
// "EX" for Canvas, empty for Moodle, "X" in csv. A text cell that begins with
// '=', '+', '-' or '@' gets a single quote in front, so that a spreadsheet does
// not run it as a formula; numbers are left as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/classbook.hpp"

namespace tql::core {

enum class ExportFormat { Csv, Canvas, Moodle };

std::optional<ExportFormat> exportFormatNamed(std::string_view name);

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// After a Moodle item's title: its grades are percents.
inline constexpr std::string_view kPercentMark = "(%)";

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    bool asPoints = false;  // Moodle: the scores as points, not percents
};

struct ClassExport {
    std::string bytes;  // the whole file
    // One line (UTF-8) per cell left blank or above its maximum, per row
    // left out, per column that cannot be written.
    std::vector<std::string> warnings;
    int rowsLeftOut = 0;  // the file is not the whole class
};

ClassExport exportClass(const ClassBook& book, const ExportOptions& options);

}  // namespace tql::core
