// Writes a full class for the scenarios: 2000 students with a score in each of
// 300 columns, named in reverse alphabetical order (so that sorting them
// changes the file), with an empty note file beside it.
//
//   tql_full_class DIR/NAME.tql

#include <cstdio>

#include "core/classbook.hpp"
#include "core/gradebook_file.hpp"
#include "core/note_file.hpp"
#include "core/prompter.hpp"
#include "core/student_record.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/drives.hpp"
#include "platform/files.hpp"
#include "platform/raw_files.hpp"

int main(int argc, char** argv)
{
    using namespace tql;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tql_full_class NAME.tql\n");
        return 2;
    }
    constexpr int kStudents = core::kMaxStudents;
    constexpr int kColumns = core::kMaxColumns;

    core::ClassBook book;
    book.makeNew(kColumns);
    for (int i = 0; i < kStudents; ++i) {
        core::StudentRecord r(kColumns);
        r.setName(core::format("Student %04d", kStudents - 1 - i));
        r.setId(core::format("%d", 100000 + i));
        r.setSection(core::format("%d", i % 4 + 1));
        for (int k = 0; k < kColumns; ++k) r.setScore(k, core::format("%6d", (i * 7 + k * 13) % 101));
        book.roster.appendRow(r.bytes());
    }

    platform::PosixFileSystem posix;
    platform::FileSystem files(posix);
    platform::SystemClock clock;
    platform::NoDrives drives;
    core::SilentPrompter silent;
    core::BookIo io{files, clock, drives, silent};
    book.bookFile.path = argv[1];
    book.bookFile.notePath = core::companionPath(book.bookFile.path, ".tqn");
    if (core::writeGradebook(io, book) != 1) return 1;
    return core::NoteFile::createEmpty(files, book.bookFile.notePath, false) ? 0 : 1;
}
