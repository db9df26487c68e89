#pragma once
// The CSV format tql writes (tql --export) and reads (tqlimport's class lists
// and scores): RFC 4180, fields in double quotes where they hold the
// separator, a quote or a line end, quotes inside doubled, rows ending in
// CR LF. Bytes pass as they are; the character set is the caller's.

#include <string>
#include <string_view>
#include <vector>

#include "core/csv_cells.hpp"

namespace tql::core::csv {

// A decimal number and nothing else ("-5", "9.5", "+.5"): what a spreadsheet
// reads as a number, so that its sign is no formula lead.
bool isPlainNumber(std::string_view text);

// One CSV field: quoted when it holds a comma, a quote, a line end or blanks at
// its ends; a text that a spreadsheet would take for a formula gets the guard
// in front (numbers do not).
std::string field(std::string_view text);

// The rows of a CSV text with this separator: each row's cells and the text's
// line it starts on.
struct Row {
    std::vector<std::string> cells;
    int line = 0;  // the line the row starts on, from 1
};
// False with error set when a quoted field is never closed.
bool parse(std::string_view text, char separator, std::vector<Row>& rows, std::string& error);

// The separator the header row (the text up to its first line end outside
// quotes) shows: ',' when it holds one, else ';' or a tab when it holds one of
// those, else ','. Spreadsheets set up for a decimal comma save "CSV" with
// semicolons.
char separatorOf(std::string_view text);

}  // namespace tql::core::csv
