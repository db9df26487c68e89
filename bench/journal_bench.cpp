// The journal of unsaved changes and undo on a full class (2000 students, 300
// columns): what a typed cell costs once it is journaled (the append, and the
// bytes it adds to the file; the sync comes when the keyboard is idle), the
// sync itself, undo of a whole column, and the recovery of 10,000 changes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/change_history.hpp"
#include "core/gradebook_file.hpp"
#include "core/journal.hpp"
#include "core/journal_format.hpp"
#include "core/journal_recovery.hpp"
#include "core/prompter.hpp"
#include "core/score_columns.hpp"
#include "core/text.hpp"
#include "full_class.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace {

using namespace tql;
using namespace tql::core;

// A full class saved in a directory of its own, loaded as the program loads it.
struct SavedClass {
    SavedClass()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tql-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        files.setPrivateDirectory(dir + "/state");
        bench::fillFullClass(book);
        book.bookFile.path = dir + "/class.tql";
        book.bookFile.notePath = dir + "/class.tqn";
        BookIo io{files, clock, drives, quiet};
        if (writeGradebook(io, book) != 1) std::abort();
    }
    ~SavedClass() { std::filesystem::remove_all(dir); }
    void load(ClassBook& into)
    {
        BookIo io{files, clock, drives, quiet};
        into.bookFile.path = book.bookFile.path;
        into.bookFile.notePath = book.bookFile.notePath;
        if (readGradebook(io, into) != 1) std::abort();
    }

    std::string dir;
    platform::PosixFileSystem posix;
    platform::FileSystem files{posix};
    platform::SystemClock clock;
    platform::NoDrives drives;
    SilentPrompter quiet;
    ClassBook book;
};

Change typedCell(const ClassBook& book, int n)
{
    ChangeBuilder c(book, "Score 7, Student");
    // Every change a new text: the row and the value both move on.
    c.setScore(n % bench::kStudents, 7, format("%6d", n / bench::kStudents % 100000));
    return c.take();
}

// One typed cell, journaled: built, applied, encoded and handed to the file.
void BM_TypedCellJournaled(benchmark::State& state)
{
    SavedClass s;
    Journal journal(s.book);
    journal.attach(s.files, s.clock);
    int n = 0;
    for (auto _ : state) s.book.apply(typedCell(s.book, ++n));
    journal.syncNow();
    if (!journal.active()) state.SkipWithError("the journal stopped");
    const auto size = journal.active() ? std::filesystem::file_size(journal.path()) : 0;
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(size) / n, benchmark::Counter::kDefaults);
}
BENCHMARK(BM_TypedCellJournaled)->Unit(benchmark::kMicrosecond);

// The same cell without a journal, for the difference.
void BM_TypedCellAlone(benchmark::State& state)
{
    SavedClass s;
    int n = 0;
    for (auto _ : state) s.book.apply(typedCell(s.book, ++n));
}
BENCHMARK(BM_TypedCellAlone)->Unit(benchmark::kMicrosecond);

// The sync the idle keyboard makes: at most one a second, whatever was typed.
void BM_IdleSync(benchmark::State& state)
{
    SavedClass s;
    Journal journal(s.book);
    journal.attach(s.files, s.clock);
    int n = 0;
    for (auto _ : state) {
        s.book.apply(typedCell(s.book, ++n));
        journal.idle();
    }
}
BENCHMARK(BM_IdleSync)->Unit(benchmark::kMillisecond);

// Undo of Delete Column on the full class (2000 cells and the descriptor).
void BM_UndoColumnOperation(benchmark::State& state)
{
    SavedClass s;
    ChangeHistory history;
    s.book.addListener(history);
    for (auto _ : state) {
        state.PauseTiming();
        clearColumn(s.book, 11);
        state.ResumeTiming();
        benchmark::DoNotOptimize(history.undo(s.book));
    }
    s.book.removeListener(history);
}
BENCHMARK(BM_UndoColumnOperation)->Unit(benchmark::kMillisecond);

// A journal of 10,000 typed cells read, weighed and replayed over the
// gradebook as loaded.
void BM_Recover10000Changes(benchmark::State& state)
{
    SavedClass s;
    {
        Journal journal(s.book);
        journal.attach(s.files, s.clock);
        for (int n = 1; n <= 10000; ++n) s.book.apply(typedCell(s.book, n));
        journal.close();
    }
    ClassBook loaded;
    s.load(loaded);
    for (auto _ : state) {
        state.PauseTiming();
        ClassBook book = loaded;
        state.ResumeTiming();
        const FoundJournal found = inspectJournal(s.files, s.book.bookFile.path);
        if (found.verdict != JournalVerdict::Fits) std::abort();
        const Replayed r = replayJournal(book, journalChanges(*found.contents, book.cipher), found.contents->cut);
        if (r.applied != 10000) std::abort();
    }
}
BENCHMARK(BM_Recover10000Changes)->Unit(benchmark::kMillisecond);

}  // namespace
