#pragma once
// The class as a CSV file for the school's systems (`tql --export`): RFC 4180
// (comma, double quotes doubled, CR LF), UTF-8 without a byte-order mark.
//
//   csv     Name, ID, Section, Average, Grade, then one column per score column
//           in use (its title, or "Score N"), a "Points Possible" row under the
//           header; cells as the grid shows them, trimmed.
//   canvas  the Canvas gradebook importer's layout: Student, ID (left empty:
//           Canvas's own number), SIS User ID (the gradebook's ID), SIS Login
//           ID, Section, the score columns, a "Points Possible" row.
//   moodle  First name, Last name ("Last, First" split at the comma; no comma:
//           all last name), ID number, the score columns.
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

// The whole file; warnings gets one line per cell that was left blank.
std::string exportClass(const ClassBook& book, ExportFormat format, std::vector<std::string>& warnings);

}  // namespace tql::core
