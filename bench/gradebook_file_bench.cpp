// Loading and saving a full class (2000 students, 300 columns, every cell
// filled: a 4.4 MB file), beside the same bytes read and written raw through
// the same file layer (one call for the whole file), so the cost of the format
// itself shows as the ratio. A load also makes the NAME.bkh copy, measured on
// its own too. Files live on /dev/shm when there is one, so that the disk's
// sync time does not hide the code's.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "full_class.hpp"
#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace {

using namespace tql;

struct Scratch {
    Scratch()
    {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                              : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tql-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string dir;
};

struct FullClass {
    Scratch scratch;
    platform::PosixFileSystem posix;
    platform::FileSystem files{posix};
    platform::FixedClock clock;
    platform::NoDrives drives;
    core::SilentPrompter prompter;
    core::BookIo io{files, clock, drives, prompter};
    core::ClassBook book;
    std::string path = scratch.dir + "/class.tql";
    std::size_t size = 0;

    FullClass()
    {
        bench::fillFullClass(book, true);
        book.bookFile.path = path;
        // Every descriptor written too.
        for (int k = 0; k < bench::kColumns; ++k) book.columns()[static_cast<std::size_t>(k)].title = "Test " + std::to_string(k);
        core::writeGradebook(io, book);
        size = std::filesystem::file_size(path);
    }
};

FullClass& fullClass()
{
    static FullClass instance;
    return instance;
}

void BM_LoadFullClass(benchmark::State& state)
{
    FullClass& c = fullClass();
    core::ClassBook book;
    book.bookFile.path = c.path;
    for (auto _ : state) {
        if (core::readGradebook(c.io, book) != 1 || book.roster.count() != bench::kStudents)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}
BENCHMARK(BM_LoadFullClass)->Unit(benchmark::kMillisecond);

void BM_BackupCopy(benchmark::State& state)
{
    FullClass& c = fullClass();
    for (auto _ : state) {
        if (core::copyWithExtension(c.io, c.book.bookFile, ".bkh") != 1) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}
BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond);

void BM_ReadRaw(benchmark::State& state)
{
    FullClass& c = fullClass();
    auto buffer = std::make_unique<char[]>(c.size);
    for (auto _ : state) {
        auto file = c.files.open(c.path, platform::OpenMode::Read);
        if (!file || file->read(buffer.get(), c.size) != static_cast<long>(c.size)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer[c.size / 2]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);

void BM_SaveFullClass(benchmark::State& state)
{
    FullClass& c = fullClass();
    for (auto _ : state) {
        c.book.markChanged();
        if (core::writeGradebook(c.io, c.book) != 1) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}
BENCHMARK(BM_SaveFullClass)->Unit(benchmark::kMillisecond);

void BM_WriteRaw(benchmark::State& state)
{
    FullClass& c = fullClass();
    const std::string bytes(c.size, 'x');
    const std::string path = c.scratch.dir + "/raw.tql";
    for (auto _ : state) {
        auto file = c.files.openReplacement(path);
        if (!file || !file->write(bytes) || !file->close()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);

}  // namespace
