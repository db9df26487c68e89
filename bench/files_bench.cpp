// The file layer under a full-size gradebook: 2000 student lines of
// 72 + 7 x 300 bytes, about 4.3 MB, written through a replacement (synced and
// renamed, as a save is) and read back byte by byte, as the line reader does.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace {

using namespace tql::platform;

// Times three uses of the file layer inside a fresh temporary directory: writing a large book
// through a replacement, reading it back a byte at a time, and resolving a path typed in another
// letter case. Each benchmark builds its own Scratch, whose destructor removes the directory with
// its files, and its own FileSystem over a PosixFileSystem. The read benchmark first writes its
// book, untimed, with the same writeBook that the save benchmark times.
constexpr int kStudents = 2000;
constexpr std::size_t kLine = 72 + 7 * 300;

struct Scratch {
    Scratch()
    {
        // mkdtemp overwrites the six X characters in place, so it needs the string's writable
        // buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "tql-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
        path = dir + "/class.tql";
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string dir, path;
};

bool writeBook(FileSystem& files, const std::string& path, const std::string& line)
{
    auto file = files.openReplacement(path);
    if (!file) return false;
    for (int i = 0; i < kStudents; ++i) {
        if (!file->write(line) || !file->write("\r\n")) return false;
    }
    // A failure reported only at close still makes the save fail.
    return file->close();
}

void BM_SaveFullGradebook(benchmark::State& state)
{
    Scratch scratch;
    PosixFileSystem posix;
    FileSystem files(posix);
    const std::string line(kLine, 'x');
    for (auto _ : state) {
        if (!writeBook(files, scratch.path, line)) state.SkipWithError("save failed");
    }
    // The line ends count too: 2000 x (2172 + 2) = 4,348,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * kStudents * static_cast<std::int64_t>(kLine + 2));
}
BENCHMARK(BM_SaveFullGradebook)->Unit(benchmark::kMillisecond);

void BM_ReadFullGradebookByteByByte(benchmark::State& state)
{
    Scratch scratch;
    PosixFileSystem posix;
    FileSystem files(posix);
    if (!writeBook(files, scratch.path, std::string(kLine, 'x'))) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        auto file = files.open(scratch.path, OpenMode::Read);
        long lines = 0;
        // A negative value ends the loop, so c has to be an int, not a char.
        for (int c; (c = file->getByte()) >= 0;) lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * kStudents * static_cast<std::int64_t>(kLine + 2));
}
BENCHMARK(BM_ReadFullGradebookByteByByte)->Unit(benchmark::kMillisecond);

void BM_ResolveMixedCaseName(benchmark::State& state)
{
    Scratch scratch;
    PosixFileSystem posix;
    FileSystem files(posix);
    for (int i = 0; i < 200; ++i) {  // a directory with a few hundred files
        auto f = files.open(scratch.dir + "/file" + std::to_string(i) + ".tql", OpenMode::Write);
    }
    auto f = files.open(scratch.path, OpenMode::Write);
    f.reset();
    // The file on disk is class.tql, so this name matches it only when case is ignored.
    const std::string typed = scratch.dir + "/CLASS.TQL";
    for (auto _ : state) benchmark::DoNotOptimize(files.resolve(typed));
}
BENCHMARK(BM_ResolveMixedCaseName)->Unit(benchmark::kMicrosecond);

}  // namespace
