// tql --export of a full class (2000 students x 300 score columns, about 2 MB
// of CSV) against writing the same bytes: range(0) is the layout (0 csv,
// 1 canvas, 2 moodle). WriteSameBytes is the floor: the finished CSV written
// to a file as the export writes it, with nothing to work out.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/class_export.hpp"
#include "full_class.hpp"

namespace {

using namespace tql;

const core::ClassBook& fullClass()
{
    static const core::ClassBook book = [] {
        core::ClassBook b;
        bench::fillFullClass(b, true);
        return b;
    }();
    return book;
}

core::ExportFormat formatOf(std::int64_t n)
{
    return n == 0 ? core::ExportFormat::Csv : n == 1 ? core::ExportFormat::Canvas : core::ExportFormat::Moodle;
}

// The bytes go where an export's go: into a file, closed at the end.
void writeOut(const std::string& bytes)
{
    std::FILE* f = std::fopen("/tmp/tql-export-bench.csv", "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void ExportFullClass(benchmark::State& state)
{
    const core::ClassBook& book = fullClass();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = core::exportClass(book, {formatOf(state.range(0))}).bytes;
        writeOut(csv);
        bytes = csv.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(ExportFullClass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void WriteSameBytes(benchmark::State& state)
{
    const std::string csv = core::exportClass(fullClass(), {formatOf(state.range(0))}).bytes;
    for (auto _ : state) writeOut(csv);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(WriteSameBytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
