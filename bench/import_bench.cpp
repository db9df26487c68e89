// The largest class list tqlimport accepts: 65279 bytes, a marker line and
// lines of 30 columns and a CR LF (the last one cut short, without its line
// end), turned into the editor's text and then into the records an import
// writes. range(0) 0: plain ASCII, 32 bytes a line (2040 lines); 1: UTF-8 with
// an accented letter in every name (33 bytes a line), so that the decoding to
// CP437 is measured too.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "import/class_list_csv.hpp"
#include "import/text_import.hpp"

namespace {

using namespace tql::import;

std::string largestList(bool utf8)
{
    // "nnnnnnnnnnnnnnnnnnnn iiiiiii s": name 0-19, ID 21-27, section 29.
    std::string text = std::string(20, 'n') + " " + std::string(7, 'i') + " s\r\n";
    char line[64];
    for (int i = 0; text.size() < kTextFileLimit - 1; ++i) {
        const char* name = utf8 ? "M\xC3\xBCller, J. %04d     " : "Muller, J. %04d     ";
        char field[32];
        std::snprintf(field, sizeof field, name, i % 10000);
        std::snprintf(line, sizeof line, "%s %07d %d\r\n", field, i, i % 10);
        text += line;
    }
    text.resize(kTextFileLimit - 1);  // the last line loses its line end
    return text;
}

void CleanAndExtract(benchmark::State& state)
{
    const std::string file = largestList(state.range(0) == 1);
    std::size_t records = 0;
    for (auto _ : state) {
        const EditingText text = editingTextOf(file);
        const auto written = recordsToWrite(text.text);
        records = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(CleanAndExtract)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The largest class list --csv takes in: 2000 students as a school's system
// exports them, two name columns (one name in four with a letter code page 437
// lacks, so every fourth row gets a warning), an ID, a section and 20 more
// columns the import passes over, every cell in quotes.
std::string largestCsv()
{
    std::string csv = "\"Last name\",\"First name\",\"Student ID\",\"Period\"";
    for (int k = 0; k < 20; ++k) csv += ",\"Assignment " + std::to_string(k + 1) + "\"";
    csv += "\r\n";
    char row[128];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(row, sizeof row, "\"%s%04d\",\"Pat\",\"%07d\",\"%d\"",
                      i % 4 == 0 ? "Wi\xC5\x9Bniewski" : "M\xC3\xBCller", i, i, i % 10);
        csv += row;
        for (int k = 0; k < 20; ++k) csv += ",\"87.5\"";
        csv += "\r\n";
    }
    return csv;
}

void ReadCsvClassList(benchmark::State& state)
{
    const std::string file = largestCsv();
    const CsvColumns columns{"Last name,First name", "Student ID", "Period"};
    std::size_t records = 0;
    for (auto _ : state) {
        const ClassList list = readClassList(file, columns);
        records = list.records.size();
        benchmark::DoNotOptimize(list.records.data());
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(ReadCsvClassList)->Unit(benchmark::kMicrosecond);

}  // namespace
