#pragma once
// The demonstration class shipped as samples/sample.tql and samples/sample.tqn:
// 30 students in three sections, ten score columns (numeric and letter, with
// titles, dates, points and weights), a class note and a few student notes.
// The output depends on nothing but this code, so the shipped files can be
// checked against it byte for byte.

#include <string>
#include <string_view>

#include "core/classbook.hpp"

namespace tql::core {

struct BookIo;

// The class itself, bound to directory/sample.tql.
ClassBook sampleClass(std::string_view directory);
// The note file's bytes (the notes the sample's students point to).
std::string sampleNotes();
// Writes sample.tql and sample.tqn into directory: 1, or -1 when either failed.
int writeSampleClass(BookIo& io, std::string_view directory);

}  // namespace tql::core
