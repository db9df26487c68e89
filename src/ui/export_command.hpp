#pragma once
// tql --export FORMAT CLASS.TQL [-o OUT.csv]: the class as a CSV file for a
// school's system (the layouts: core/class_export.hpp), with no screen.

#include <iosfwd>
#include <string>
#include <vector>

namespace tql::ui {

// args are the words after "--export" (and --as-points). Reads the gradebook
// only (no backup, no conversion, no note file), writes the CSV to OUT.csv or
// to out. Exit status: 0 written; 1 the gradebook or the output could not be
// read or written, or the output is one of the gradebook's files; 2 a usage
// error, a wrong password, or a protected gradebook with no terminal to ask
// on; 3 written, but rows the system could not match were left out. Every
// failure is one line on err, and so is every warning.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The part of --help that describes --export.
std::string exportUsage();

}  // namespace tql::ui
