// The note file of a full class: 2000 student notes beside a class note, each
// note `range(0)` characters long (500: a busy term, about 1 MB; 8000: every
// note near its limit, about 16 MB). Every change rewrites the whole file (and
// copies it to .bkn first), so this is what one Accept in the notes editor
// costs at most. The gradebook write that follows a saved note is measured in
// gradebook_file_bench; here the book has no rows.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

namespace {

using namespace tql;

constexpr int kNotes = 2000;

struct NoteScratch {
    explicit NoteScratch(std::size_t noteLength)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tql-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
        book.bookFile.path = dir + "/class.tql";
        book.bookFile.notePath = dir + "/class.tqn";
        std::string text = "\x1F" "class note\x0F";
        std::string body(noteLength, 'n');
        for (std::size_t i = 60; i < body.size(); i += 61) body[i] = '\n';
        for (int n = 1; n <= kNotes; ++n) text += "\n" + std::to_string(n) + " <Stude> \n" + body + "\x0F";
        std::string raw;
        for (char c : text) {
            if (c == '\n') raw += '\r';
            raw += c;
        }
        std::ofstream(book.bookFile.notePath, std::ios::binary) << raw;
        bytes = static_cast<std::int64_t>(raw.size());
    }
    ~NoteScratch() { std::filesystem::remove_all(dir); }

    std::string dir;
    core::ClassBook book;
    std::int64_t bytes = 0;
    platform::PosixFileSystem posix;
    platform::FileSystem files{posix};
    platform::SystemClock clock;
    platform::NoDrives drives;
    core::SilentPrompter prompter;
    core::BookIo io{files, clock, drives, prompter};
};

void BM_LoadLastNote(benchmark::State& state)
{
    NoteScratch s(static_cast<std::size_t>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        if (core::NoteFile(s.io, s.book).loadNote(kNotes, core::note::kStudentLimit, text) != 1)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_LoadLastNote)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_SaveMiddleNote(benchmark::State& state)
{
    NoteScratch s(static_cast<std::size_t>(state.range(0)));
    const std::string text(static_cast<std::size_t>(state.range(0)), 'm');
    for (auto _ : state) {
        if (core::NoteFile(s.io, s.book).saveNote(kNotes / 2, "<Stude>", text, core::note::kStudentLimit) != 1)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_SaveMiddleNote)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

// Turning protection on and off: every text deciphered and enciphered.
void BM_SyncRewrite(benchmark::State& state)
{
    NoteScratch s(static_cast<std::size_t>(state.range(0)));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (on) s.book.cipher.turnOn("SECRET");
        else s.book.cipher.turnOff();
        if (core::NoteFile(s.io, s.book).syncNoteFile() != 1) state.SkipWithError("sync failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_SyncRewrite)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
