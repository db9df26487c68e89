#pragma once
// A class list exported from a spreadsheet or a school's system as CSV, turned
// into the student records tqlimport writes.
//
// The file: RFC 4180 (fields in double quotes may hold the separator, line
// ends and doubled quotes), a header row naming the columns; a comma between
// fields, or a semicolon or a tab when the header row has no comma (the
// "CSV" of spreadsheets set up for a decimal comma). UTF-8, with or without a
// byte-order mark; a file that is not UTF-8 is read as Windows-1252, what
// spreadsheets on Windows save.
//
// The columns are chosen by their header: the name from one column, or from
// two ("Last name" and "First name") joined as "Last, First"; the ID and the
// section from one column each, or none. A row whose first cell is "Points
// Possible" is no student (tql's own export has one under its header), nor is
// an empty row.
//
// A field that begins with a quote and one of '=', '+', '-', '@' is taken
// without the quote, which exports put there so that a spreadsheet does not
// run the text as a formula. Each field is put into code page 437: a
// character CP437 has is kept (é, ü, ñ ...), one it lacks becomes its nearest
// plain letters (ł is l, Œ is OE) and is named in a warning. Then it is cut to
// the record's width (name 25, ID 25), with a warning for each cut. A section
// longer than the record's 2 characters is made short by shortSections, the
// mapping listed in the warnings. Canvas's test student is no student.
// The record is the one the import's screens write (recordOf: blank-padded,
// the section right-aligned), so that a class begun on the screens and
// extended from a CSV list is one class.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/text_import.hpp"

namespace tql::import {

struct CsvColumns {
    // The header of the name's column, or two headers with a comma between
    // them, the last name's and the first name's ("Last name,First name"). A
    // header that itself holds a comma is taken whole when the file has a
    // column of that name.
    std::string name;
    std::string id;       // "" for none
    std::string section;  // "" for none
};

struct ClassList {
    std::vector<ImportedRecord> records;  // in the order of the rows
    std::vector<int> rows;                // the row each record comes from
    // What was changed or left out, one line each (UTF-8), in row order: "row
    // 7: ...". Rows count from the header, row 1, as a spreadsheet shows them.
    std::vector<std::string> warnings;
    // Why the list cannot be read at all (no such column, a quote never
    // closed); empty when it was read.
    std::string error;
};

// sectionsHeld: the sections of the gradebook the list goes into (appended
// to), which a section made anew must not take.
ClassList readClassList(std::string_view fileBytes, const CsvColumns& columns,
                        const std::vector<std::string>& sectionsHeld = {});

// What a section longer than the record's two characters becomes, for the
// sections of a list in the order they first appear ("PSY101 Section 01",
// "PSY101 Section 02"): their last two characters where those tell them
// apart from each other and from the list's short sections ("01", "02"),
// else numbers that no section of the list or of sectionsHeld is, from 1 on.
// Sections compare without their leading blanks. Empty for more sections than
// two characters can number.
std::vector<std::string> shortSections(const std::vector<std::string>& longOnes,
                                       const std::vector<std::string>& shortOnes,
                                       const std::vector<std::string>& sectionsHeld);

// ------------------------------------------------------------------ the steps

// A field or a header without the blanks and tabs at its ends. Written out:
// it runs for every cell of a sheet.
inline std::string_view trimmedField(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return text.substr(first, last - first);
}

// The column whose header (trimmed) is wanted: the one header that is the
// same text, else the one that differs only in the case of its letters.
// Nothing, with error saying why, when there is none or more than one.
std::optional<std::size_t> findColumn(const std::vector<std::string>& header, std::string_view wanted,
                                      std::string& error);

// The name's columns: the one headed names, else, where names holds a comma,
// the two headed by what comes before it and after it ("Last name,First
// name"), each found as findColumn finds it. Nothing, with error saying why,
// when one of them is not there or is there twice.
std::optional<std::vector<std::size_t>> findNameColumns(const std::vector<std::string>& header, std::string_view names,
                                                        std::string& error);

// The cells of the two name columns as one name, "Last, First" (either
// alone where the other is empty).
std::string joinedName(std::string_view last, std::string_view first);

// The file's text as UTF-8: without its byte-order mark; Windows-1252 bytes
// turned into UTF-8 when the bytes are not UTF-8 (wasUtf8 then false).
std::string utf8TextOf(std::string_view fileBytes, bool& wasUtf8);

// A UTF-8 text as CP437 bytes: what CP437 has is kept, control characters are
// blanks, and what it lacks becomes its nearest plain letters ('?' when there
// are none); lacking receives each character it lacked, once, in order.
std::string cp437Of(std::string_view utf8, std::u32string& lacking);

}  // namespace tql::import
